// Glyphs rasterised with stb_truetype at the exact pixel size they are drawn at (so text is
// crisp at any size), packed into one single-channel texture the UI shader samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rf::gl {

class GlyphAtlas {
public:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen position, pixels (y down)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas
        float advance = 0;                     // pixels
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    };

    static constexpr int kSize = 2048;  // atlas texels per side

    // Reads the TrueType files of each face (index = face). False with *why set when one
    // cannot be read or parsed.
    bool Load(const std::vector<std::string>& fontFiles, std::string* why);
    int faceCount() const { return static_cast<int>(faces_.size()); }

    Metrics MetricsOf(int face, float pixelSize) const;
    // The glyph of a code point at a size, rasterised on first use. A full atlas is emptied
    // and refilled (the glyphs of earlier frames are then stale: callers ask again each frame).
    // halo > 0: the glyph grown by that many pixels all round, its edge antialiased, for an
    // outline drawn under the glyph (at most kMaxHalo).
    const Glyph& Get(int face, uint32_t codepoint, float pixelSize, int halo = 0);
    static constexpr int kMaxHalo = 48;
    float Kerning(int face, uint32_t a, uint32_t b, float pixelSize) const;

    // Texels to upload: rows [dirtyFrom, dirtyTo) of pixels(); reset by ClearDirty.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int dirtyFrom() const { return dirtyFrom_; }
    int dirtyTo() const { return dirtyTo_; }
    void ClearDirty() {
        dirtyFrom_ = kSize;
        dirtyTo_ = 0;
    }
    // Bumped when the atlas was emptied; glyph positions from before are void.
    uint32_t generation() const { return generation_; }

private:
    struct Face;
    void Reset();
    // dst (stride apart) = the glyph src (sw x sh) grown by halo pixels all round.
    void Grow(const uint8_t* src, int sw, int sh, int halo, uint8_t* dst, int stride);

    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize, 0);
    // Scratch of Grow: a glyph before it is grown, its distances, one line's work.
    std::vector<uint8_t> plain_;
    std::vector<float> dist_, line_;
    std::vector<int> hull_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    int dirtyFrom_ = kSize, dirtyTo_ = 0;
    uint32_t generation_ = 0;

public:
    GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();
};

}  // namespace rf::gl
