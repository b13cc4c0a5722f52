/*
 * Turns code points into rectangles of a shared atlas, rasterising each combination of face,
 * rounded size and halo once and finding it by key afterwards. Glyphs are packed left to right in
 * rows; when the next one fits no more, Reset empties the atlas and packing starts over. New
 * texels widen a band of dirty rows that the owner uploads and then clears. Load must have
 * succeeded first, as the other methods index the faces unchecked.
 */
#include "drivers/gl/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "core/ReadFile.h"
#include "stb_truetype.h"

namespace rf::gl {

// info keeps pointers into data, so the bytes must stay in place as long as the face is used.
// Holding faces by pointer lets the list grow without moving them.
struct GlyphAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Constructor and destructor are defined here because destroying the face list needs the complete
// Face.
GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Load(const std::vector<std::string>& files, std::string* why) {
    for (const std::string& path : files) {
        auto f = std::make_unique<Face>();
        // The empty check comes before the parser reads the bytes. Offset index 0 picks the first
        // font of a collection.
        if (!ReadWholeFile(path, f->data) || f->data.empty() ||
            !stbtt_InitFont(&f->info, f->data.data(),
                            stbtt_GetFontOffsetForIndex(f->data.data(), 0))) {
            if (why) *why = "cannot read the font " + path;
            return false;
        }
        // Faces loaded before a failing file stay in the list.
        faces_.push_back(std::move(f));
    }
    return true;
}

GlyphAtlas::Metrics GlyphAtlas::MetricsOf(int face, float px) const {
    const stbtt_fontinfo& info = faces_[static_cast<size_t>(face)]->info;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    // The scale makes ascent minus descent equal px: 1500 and -500 font units at 40 px give 30 and
    // -10.
    float s = stbtt_ScaleForPixelHeight(&info, px);
    return {a * s, d * s, g * s};
}

float GlyphAtlas::Kerning(int face, uint32_t a, uint32_t b, float px) const {
    const stbtt_fontinfo& info = faces_[static_cast<size_t>(face)]->info;
    return stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b)) *
           stbtt_ScaleForPixelHeight(&info, px);
}

void GlyphAtlas::Reset() {
    glyphs_.clear();
    // Clearing the texels keeps the gaps between new glyphs empty, which filtering at a glyph's
    // edge relies on.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    // The whole texture counts as dirty, so old glyphs vanish from the GPU copy too.
    dirtyFrom_ = 0;
    dirtyTo_ = kSize;
    ++generation_;
}

namespace {

// One line of the squared distance transform (Felzenszwalb and Huttenlocher): d[i] becomes
// min over j of (i - j)^2 + f[j]. v and z are scratch of n and n + 1 entries.
void Distance1D(const float* f, int n, float* d, int* v, float* z) {
    constexpr float kInf = 1e20f;
    // v[0..k] holds the parabolas that form the lower envelope, and parabola k is lowest from z[k]
    // to z[k + 1].
    int k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int q = 1; q < n; ++q) {
        float s;
        for (;;) {
            int p = v[k];
            // Where parabolas p and q cross: with equal heights at 0 and 2 that is 1, halfway.
            s = ((f[q] + static_cast<float>(q * q)) - (f[p] + static_cast<float>(p * p))) /
                static_cast<float>(2 * (q - p));
            if (s > z[k] || k == 0) break;
            // The last parabola is hidden by the new one, so it is dropped and the one before is
            // tried.
            --k;
        }
        if (s <= z[k]) {  // k == 0 and the new parabola lies below the first everywhere
            v[0] = q;
            z[0] = -kInf;
            z[1] = kInf;
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInf;
    }
    // The bounds ascend, so k only moves forward, and the infinite last bound stops it.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

}  // namespace

void GlyphAtlas::Grow(const uint8_t* src, int sw, int sh, int halo, uint8_t* dst, int stride) {
    // Squared distance of every pixel of the grown box to the glyph's inside (coverage at
    // least half), one pass down the columns and one along the rows.
    const int w = sw + 2 * halo, h = sh + 2 * halo, n = std::max(w, h);
    constexpr float kInf = 1e20f;
    dist_.assign(static_cast<size_t>(w) * h, kInf);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if (src[static_cast<size_t>(y) * sw + x] >= 128)
                dist_[static_cast<size_t>(y + halo) * w + x + halo] = 0;
    // Three pieces share the buffer: f and d of n entries, and z of n + 1.
    line_.resize(static_cast<size_t>(n) * 3 + 1);
    float* f = line_.data();
    float* d = f + n;
    float* z = d + n;
    hull_.resize(static_cast<size_t>(n));
    // Columns first, giving squared vertical distances. The rows then add the horizontal part: 4
    // down and 3 across gives 16 + 9 = 25, a distance of 5.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = dist_[static_cast<size_t>(y) * w + x];
        Distance1D(f, h, d, hull_.data(), z);
        for (int y = 0; y < h; ++y) dist_[static_cast<size_t>(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        float* row = &dist_[static_cast<size_t>(y) * w];
        Distance1D(row, w, d, hull_.data(), z);
        // The glyph's edge lies about half a pixel past the last inside pixel's centre; the
        // band fades out over its last pixel.
        for (int x = 0; x < w; ++x) {
            // With halo 3, a distance of 3 stays full, 3.16 gives 0.84 and 4 gives 0.
            float a = std::clamp(static_cast<float>(halo) + 1 - std::sqrt(d[x]), 0.0f, 1.0f);
            dst[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(std::lround(a * 255));
        }
    }
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(int face, uint32_t cp, float pixelSize, int halo) {
    int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    // The clamp also keeps the halo within its eight bits of the key, below the size.
    halo = std::clamp(halo, 0, kMaxHalo);
    // Code points take 21 bits: the halo goes above them.
    uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size) << 32) |
                   (static_cast<uint64_t>(halo) << 24) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const stbtt_fontinfo& info = faces_[static_cast<size_t>(face)]->info;
    float s = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cp), s, s, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    int w = gw + 2 * halo, h = gh + 2 * halo;
    // Blank glyphs such as a space take this path too: they use no texels but are still stored
    // with their advance.
    if (gw <= 0 || gh <= 0 || w > kSize / 2 || h > kSize / 2) w = h = 0;  // absurd sizes
    // The spare texel keeps neighbours apart, so filtering does not mix them.
    if (penX_ + w + 1 >= kSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 >= kSize) {
        Reset();
        // The retry ends after one round: from pen 1, a box of at most 1024 texels a side fits.
        return Get(face, cp, pixelSize, halo);
    }
    Glyph g;
    g.advance = adv * s;
    if (w > 0 && h > 0) {
        uint8_t* at = pixels_.data() + static_cast<size_t>(penY_) * kSize + penX_;
        if (halo == 0) {
            stbtt_MakeCodepointBitmap(&info, at, w, h, kSize, s, s, static_cast<int>(cp));
        } else {
            plain_.assign(static_cast<size_t>(gw) * gh, 0);
            stbtt_MakeCodepointBitmap(&info, plain_.data(), gw, gh, gw, s, s, static_cast<int>(cp));
            Grow(plain_.data(), gw, gh, halo, at, kSize);
        }
        // The box grows by the halo on each side, so the outline and the plain glyph line up when
        // drawn from the same pen position.
        g.x0 = static_cast<float>(x0 - halo);
        g.y0 = static_cast<float>(y0 - halo);
        g.x1 = static_cast<float>(x1 + halo);
        g.y1 = static_cast<float>(y1 + halo);
        g.u0 = static_cast<float>(penX_) / kSize;
        g.v0 = static_cast<float>(penY_) / kSize;
        g.u1 = static_cast<float>(penX_ + w) / kSize;
        g.v1 = static_cast<float>(penY_ + h) / kSize;
        dirtyFrom_ = std::min(dirtyFrom_, penY_);
        dirtyTo_ = std::max(dirtyTo_, penY_ + h);
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
    }
    // The reference survives later insertions but not a Reset, which a later Get may trigger.
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace rf::gl
