// What the game loop needs of a window, whichever it is (the desktop's, the page's canvas): a
// GL context to draw in, the drawing's size, the presses on it and the requests to close or
// pause, and showing each frame drawn. The window drivers implement it; src/app runs the game
// in one (WindowRun).
#pragma once

#include <string>
#include <vector>

namespace rf {

struct WindowEvent {
    enum Kind { Press, Release, Quit, FocusLost, FocusGained } kind;
    float x = 0, y = 0;  // pixels of the drawable, origin top-left (presses and releases)
};

class Window {
public:
    virtual ~Window() = default;

    // The drawing buffer's size in pixels (a high-DPI screen's, a phone's device pixels); the
    // game lays its screens out in it and its presses land in it.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Drawable pixels per layout pixel as the renderer takes it (GlRenderer::SetPixelRatio):
    // a page's device pixel ratio (3 on many phones), 1 on the desktop.
    virtual float pixelRatio() const = 0;
    // Whether the GL context speaks OpenGL ES (the shaders get ES first lines), and whether
    // its framebuffer has a depth buffer.
    virtual bool es() const = 0;
    virtual bool hasDepth() const = 0;

    // Appends the events since the last call; follows a resized or turned screen first.
    virtual void Poll(std::vector<WindowEvent>& out) = 0;
    // Shows the frame just drawn.
    virtual void Swap() = 0;

    // The window for the log: its kind, size and what it runs on ("window 540x960 on x11").
    virtual std::string Describe() const = 0;
};

}  // namespace rf
