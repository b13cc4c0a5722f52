// The passes that cover the window with one triangle: the 3D part's own image put on the window
// over the background gradient, or, when the 3D part draws straight into the window, the
// gradient behind its opaque meshes.
#pragma once

#include <string>

#include "core/Math.h"
#include "drivers/gl/FrameStats.h"
#include "drivers/gl/GlApi.h"

namespace rf::gl {

class FullScreenPass {
public:
    FullScreenPass() = default;
    FullScreenPass(const FullScreenPass&) = delete;
    FullScreenPass& operator=(const FullScreenPass&) = delete;
    ~FullScreenPass();

    // False with err set when a program does not build (es: OpenGL ES).
    bool Init(bool es, std::string& err);

    // Bottom to top, at the far plane with the depth test (the depth clear leaves it there),
    // so only the pixels no mesh covered are shaded.
    void DrawGradient(ColorRGBA bottom, ColorRGBA top, FrameStats& st);
    // The image (premultiplied colour, alpha 0 where it is clear) over the gradient, filling
    // the bound viewport, filtered, without depth test or blending.
    void DrawImage(GLuint image, ColorRGBA bottom, ColorRGBA top);

private:
    GLuint gradientProgram_ = 0, copyProgram_ = 0;
    GLint uBottom_ = -1, uTop_ = -1, uImage_ = -1, uCopyBottom_ = -1, uCopyTop_ = -1;
    GLuint emptyVao_ = 0;  // the triangle's corners come from the vertex index
};

}  // namespace rf::gl
