#include "drivers/gl/GlyphAtlas.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "stb_truetype.h"

namespace rf::gl {

struct GlyphAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Load(const std::vector<std::string>& files, std::string* why) {
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        auto f = std::make_unique<Face>();
        f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) f->data.clear();
        if (f->data.empty() || !stbtt_InitFont(&f->info, f->data.data(),
                                               stbtt_GetFontOffsetForIndex(f->data.data(), 0))) {
            if (why) *why = "cannot read the font " + path;
            return false;
        }
        faces_.push_back(std::move(f));
    }
    return true;
}

GlyphAtlas::Metrics GlyphAtlas::MetricsOf(int face, float px) const {
    const stbtt_fontinfo& info = faces_[static_cast<size_t>(face)]->info;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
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
    std::fill(pixels_.begin(), pixels_.end(), 0);
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    dirtyFrom_ = 0;
    dirtyTo_ = kSize;
    ++generation_;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(int face, uint32_t cp, float pixelSize) {
    int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const stbtt_fontinfo& info = faces_[static_cast<size_t>(face)]->info;
    float s = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cp), s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > kSize / 2 || h > kSize / 2) w = h = 0;  // absurd sizes draw nothing
    if (penX_ + w + 1 >= kSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 >= kSize) {
        Reset();
        return Get(face, cp, pixelSize);
    }
    Glyph g;
    g.advance = adv * s;
    if (w > 0 && h > 0) {
        stbtt_MakeCodepointBitmap(&info,
                                  pixels_.data() + static_cast<size_t>(penY_) * kSize + penX_, w, h,
                                  kSize, s, s, static_cast<int>(cp));
        g.x0 = static_cast<float>(x0);
        g.y0 = static_cast<float>(y0);
        g.x1 = static_cast<float>(x1);
        g.y1 = static_cast<float>(y1);
        g.u0 = static_cast<float>(penX_) / kSize;
        g.v0 = static_cast<float>(penY_) / kSize;
        g.u1 = static_cast<float>(penX_ + w) / kSize;
        g.v1 = static_cast<float>(penY_ + h) / kSize;
        dirtyFrom_ = std::min(dirtyFrom_, penY_);
        dirtyTo_ = std::max(dirtyTo_, penY_ + h);
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace rf::gl
