// The frame that stands for the window when the window is larger than the game draws (a
// window beyond kMaxDrawableSide): everything is drawn into it at the drawing's size, and it
// is then scaled over the whole window. Otherwise the window's own framebuffer (0) is used.
#pragma once

#include "drivers/gl/GlApi.h"

namespace rf::gl {

class WindowFrame {
public:
    WindowFrame() = default;
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;
    ~WindowFrame();

    // The framebuffer a w x h drawing goes to in a window of windowW x windowH pixels: 0 (the
    // window's) when the drawing fills it, else the frame, made or remade at that size.
    GLuint Bind(int w, int h, int windowW, int windowH);
    // The framebuffer of the last Bind.
    GLuint target() const { return target_; }
    // Scales the frame over the whole window (nothing when the drawing went to the window).
    void Present(int windowW, int windowH) const;

private:
    void Free();

    GLuint fbo_ = 0, texture_ = 0, target_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace rf::gl
