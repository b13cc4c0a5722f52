/*
 * Turns text widgets into glyph quads and keeps the atlas texture in step with the glyphs they
 * use. Append breaks the text into lines_, measures each with Width and adds quads to the batches,
 * and its lookups may put new glyphs into the atlas in memory. Upload therefore belongs after the
 * frame's Append calls and before the batches are drawn. Init has to succeed before either.
 */
#include "drivers/gl/TextDrawer.h"

#include <algorithm>
#include <cmath>

#include "drivers/gl/GlObjects.h"

namespace rf::gl {
namespace {

// UTF-8 to code points; bad bytes read as U+FFFD.
uint32_t NextCodepoint(const std::string& s, size_t& i, size_t end) {
    // Needs i < end. When a sequence is cut short, i stays at the byte that did not fit, which is
    // then read as a start of its own.
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: for E2 82 AC the mask is 0x0F, and 0x02, 0x02 and 0x2C
    // join to 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= end || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

TextDrawer::~TextDrawer() {
    glDeleteTextures(1, &texture_);
}

bool TextDrawer::Init(const std::vector<std::string>& fontFiles, std::string& err) {
    if (!atlas_.Load(fontFiles, &err)) return false;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default alignment of 4 would expect padding after rows whose byte length is not a
    // multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas_.pixels().data());
    atlas_.ClearDirty();
    SetSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
    return true;
}

void TextDrawer::BreakLines(const DrawList& l, const DrawWidget& w,
                            std::vector<Line>& lines) const {
    lines.assign(1, {});
    for (uint32_t k = 0; k < w.runCount; ++k) {
        size_t ri = w.firstRun + k;
        if (ri >= l.runs.size()) break;
        const TextRun& run = l.runs[ri];
        size_t b = run.begin,
               e = std::min(l.text.size(), static_cast<size_t>(run.begin) + run.length);
        size_t start = b;
        for (size_t i = b; i < e; ++i)
            if (l.text[i] == '\n') {
                // The break itself is in no piece: a run of ab, a break and cd from byte 10 gives
                // [10, 12) and [13, 15).
                lines.back().push_back({ri, start, i});
                lines.emplace_back();
                start = i + 1;
            }
        lines.back().push_back({ri, start, e});
    }
}

// Steps the pen as Append does, with kerning carried across the pieces of a line; if the two
// differed, centred and right-aligned lines would sit off their place.
float TextDrawer::Width(const std::string& text, const Line& line, int face, float px) {
    float x = 0;
    uint32_t prev = 0;
    for (const Piece& p : line)
        for (size_t i = p.begin; i < p.end;) {
            uint32_t cp = NextCodepoint(text, i, p.end);
            if (prev) x += atlas_.Kerning(face, prev, cp, px);
            x += atlas_.Get(face, cp, px).advance;
            prev = cp;
        }
    return x;
}

void TextDrawer::Append(const DrawList& l, const DrawWidget& w, Rect r, GLuint white,
                        UiBatches& out) {
    // Text widgets that follow one another share a batch; after another variant or texture a new
    // one begins.
    out.For(kUiGlyph, white);
    int face = std::clamp(static_cast<int>(w.font), 0, atlas_.faceCount() - 1);
    float px = std::max(1.0f, std::round(w.fontSize));
    // Set at the glyphs' own size in the rectangle unscaled about its centre, then every quad
    // scaled back out by textScale.
    const float k = w.textScale > 0 ? w.textScale : 1;
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // At a scale of 2 a rectangle from 0 to 100 becomes 25 to 75, and place takes an edge at 25
    // back to 50 + (25 - 50) * 2 = 0.
    r = {centre.x - r.width / (2 * k), centre.y - r.height / (2 * k), r.width / k, r.height / k};
    auto place = [&](Rect q) {
        if (k == 1) return q;
        return Rect{centre.x + (q.x - centre.x) * k, centre.y + (q.y - centre.y) * k, q.width * k,
                    q.height * k};
    };
    GlyphAtlas::Metrics fm = atlas_.MetricsOf(face, px);
    // The descent is negative below the baseline: ascent 15, descent -4 and gap 1 make 20 a line,
    // and three lines a block of 59, without the last gap.
    float lineH = fm.ascent - fm.descent + fm.lineGap;
    BreakLines(l, w, lines_);
    float blockH = lineH * static_cast<float>(lines_.size()) - fm.lineGap;
    float top = r.y;
    if (w.valign == TextVAlign::Middle)
        top = r.y + (r.height - blockH) * 0.5f;
    else if (w.valign == TextVAlign::Bottom)
        top = r.y + r.height - blockH;
    // The outline first, every glyph grown by its width, then the glyphs over it.
    const int halo =
        std::clamp(static_cast<int>(std::lround(w.outlineWidth)), 0, GlyphAtlas::kMaxHalo);
    const bool outlined = halo > 0 && w.outlineColor.a > 0;
    // The outlines of all lines go in before the first fill, so no outline covers a neighbouring
    // glyph.
    for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
        const int grow = pass == 0 ? halo : 0;
        float y = std::round(top + fm.ascent);
        for (const Line& line : lines_) {
            float width = Width(l.text, line, face, px);
            float x = r.x;
            if (w.align == TextAlign::Center)
                x = r.x + (r.width - width) * 0.5f;
            else if (w.align == TextAlign::Right)
                x = r.x + r.width - width;
            x = std::round(x);
            uint32_t prev = 0;
            for (const Piece& p : line) {
                ColorRGBA c = pass == 0 ? w.outlineColor : l.runs[p.run].color;
                if (w.pressed) c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
                for (size_t i = p.begin; i < p.end;) {
                    uint32_t cp = NextCodepoint(l.text, i, p.end);
                    if (prev) x += atlas_.Kerning(face, prev, cp, px);
                    const GlyphAtlas::Glyph& g = atlas_.Get(face, cp, px, grow);
                    if (g.x1 > g.x0) {
                        // Only the quad's place is rounded; x keeps its fraction, so rounding
                        // errors do not add up along the line.
                        float gx = std::round(x) + g.x0, gy = y + g.y0;
                        out.Add(place({gx, gy, g.x1 - g.x0, g.y1 - g.y0}), c, 0, 1, kGlyph, g.u0,
                                g.v0, g.u1, g.v1);
                    }
                    x += g.advance;
                    prev = cp;
                }
            }
            y += lineH;
        }
    }
}

void TextDrawer::Upload(FrameStats& st) {
    if (atlas_.dirtyTo() <= atlas_.dirtyFrom()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sends whole rows, dirtyTo excluded: 32 to 48 is 16 rows, read from byte 32 * kSize.
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, 0, atlas_.dirtyFrom(), GlyphAtlas::kSize,
        atlas_.dirtyTo() - atlas_.dirtyFrom(), GL_RED, GL_UNSIGNED_BYTE,
        atlas_.pixels().data() + static_cast<size_t>(atlas_.dirtyFrom()) * GlyphAtlas::kSize);
    atlas_.ClearDirty();
    ++st.uploads;
}

}  // namespace rf::gl
