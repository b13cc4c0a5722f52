// The widgets' text: a widget's runs of coloured UTF-8 broken into lines at '\n', each line
// aligned in the widget's rectangle and set on whole pixels, one quad a glyph. The glyphs come
// from the glyph atlas, whose texture this keeps on the GPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/gl/FrameStats.h"
#include "drivers/gl/GlApi.h"
#include "drivers/gl/GlyphAtlas.h"
#include "drivers/gl/UiBatches.h"
#include "platform/DrawList.h"

namespace rf::gl {

class TextDrawer {
public:
    TextDrawer() = default;
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;
    ~TextDrawer();

    // fontFiles: the TrueType files of the faces, in FontFace order. False with err set when
    // one cannot be read; else the atlas's texture is made.
    bool Init(const std::vector<std::string>& fontFiles, std::string& err);

    // The glyph quads of the text widget w, drawn in r (w's rectangle, as pressed), joining the
    // batch in force (a batch of white when there is none): its outline's first, when it has
    // one, then its glyphs, all scaled by its textScale.
    void Append(const DrawList& l, const DrawWidget& w, Rect r, GLuint white, UiBatches& out);

    // Bumped when the atlas was emptied and refilled: quads appended before are void.
    uint32_t generation() const { return atlas_.generation(); }
    // Sends the atlas's rows new glyphs went into to its texture.
    void Upload(FrameStats& st);
    // The atlas's single-channel texture.
    GLuint texture() const { return texture_; }

private:
    // Bytes [begin, end) of l.text within run l.runs[run], up to a line break.
    struct Piece {
        size_t run, begin, end;
    };
    using Line = std::vector<Piece>;

    void BreakLines(const DrawList& l, const DrawWidget& w, std::vector<Line>& lines) const;
    float Width(const std::string& text, const Line& line, int face, float px);

    GlyphAtlas atlas_;
    GLuint texture_ = 0;
    std::vector<Line> lines_;  // scratch of Append
};

}  // namespace rf::gl
