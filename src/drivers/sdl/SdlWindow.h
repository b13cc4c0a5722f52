// The desktop window (SDL2): a resizable, high-DPI aware window with an OpenGL 3.3 core
// context (OpenGL ES 3.0 where only that is offered), and the device's input turned into
// presses and releases with a position in pixels. No SDL type leaks out of this header.
//
// Input: a finger, the left mouse button or the space bar held is a press; the press ends
// when the last of them is let go. SDL's mouse events made up from touches are ignored, so a
// touch presses once. Escape or closing the window asks to quit.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rf {

struct WindowOptions {
    int width = 540, height = 960;  // the window's size in pixels (portrait)
    int maxSide = 0;                // the window may not grow beyond this many pixels a side
                                    // (asked of the window manager); 0: no limit
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Ringfall";
};

struct WindowEvent {
    enum Kind { Press, Release, Quit, FocusLost, FocusGained } kind;
    float x = 0, y = 0;  // pixels of the drawable, origin top-left (presses and releases)
};

class SdlWindow {
public:
    // Opens the window and makes its GL context current; null with *why set (one line) when
    // there is no display or no usable OpenGL.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& o, std::string* why);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Appends the events since the last call.
    void Poll(std::vector<WindowEvent>& out);
    // Waits up to ms milliseconds for an event (used while the game is paused).
    void Wait(int ms);
    void Swap();

    int drawableWidth() const;
    int drawableHeight() const;
    bool es() const { return es_; }
    // Whether Swap waits for the display's refresh.
    bool vsync() const { return vsync_; }
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    std::string driver() const;
    // The display's refresh rate in Hz (0 when unknown).
    int refreshRate() const;

private:
    SdlWindow() = default;
    void Hold(bool down, float x, float y, std::vector<WindowEvent>& out);

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool es_ = false;
    bool vsync_ = false;
    int holds_ = 0;  // fingers, button and key held
    bool mouseHeld_ = false, spaceHeld_ = false;
    int fingers_ = 0;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace rf
