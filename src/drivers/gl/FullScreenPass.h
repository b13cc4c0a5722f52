// The passes that cover the window with one triangle: the background gradient behind the
// opaque meshes, and the copy of the 3D part's own image onto the window.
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
    // The image over the whole bound viewport, filtered, without depth test or blending.
    void DrawCopy(GLuint image);

private:
    GLuint gradientProgram_ = 0, copyProgram_ = 0;
    GLint uBottom_ = -1, uTop_ = -1, uImage_ = -1;
    GLuint emptyVao_ = 0;  // the triangle's corners come from the vertex index
};

}  // namespace rf::gl
