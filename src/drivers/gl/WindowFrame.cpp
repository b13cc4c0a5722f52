/*
 * Picks the framebuffer for a drawing and, if that was the offscreen frame, stretches it over the
 * window. Bind comes before the drawing and Present after it, with target_ telling Present whether
 * there is anything to copy.
 */
#include "drivers/gl/WindowFrame.h"

namespace rf::gl {

WindowFrame::~WindowFrame() {
    Free();
}

void WindowFrame::Free() {
    // OpenGL ignores the name 0 here, so this also works when no frame was made.
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
    fbo_ = texture_ = target_ = 0;
    width_ = height_ = 0;
}

GLuint WindowFrame::Bind(int w, int h, int windowW, int windowH) {
    if (w >= windowW && h >= windowH) {
        if (fbo_) Free();
        return target_ = 0;
    }
    if (w != width_ || h != height_) {
        Free();
        width_ = w;
        height_ = h;
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    }
    // A frame of unchanged size is reused without being bound, so callers bind the returned name.
    return target_ = fbo_;
}

void WindowFrame::Present(int windowW, int windowH) const {
    if (!target_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowW, windowH, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace rf::gl
