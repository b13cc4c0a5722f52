// The page's canvas as the game's window (emscripten's html5.h).
//
// Implemented:
//  [x] A WebGL2 context (OpenGL ES 3.0 to the renderer), without depth buffer, alpha or
//      multisampling of its own (the renderer keeps its own target)
//  [x] The drawing buffer at the canvas's CSS size times the device pixel ratio, following a
//      turned phone or a resized window at every Poll
//  [x] One press from touches, the left mouse button and the space bar (PressTracker); the
//      mouse events a browser makes up after a tap ignored
//  [x] Whatever was held let go when the page loses the focus
//  [ ] Close requests: the browser closes a page without asking the game
//  [ ] Focus events: the game clock stops while the tab is hidden instead (PageLoop)
//  [ ] Swap: the browser shows the frame when the animation frame's callback returns
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/PressTracker.h"
#include "platform/Window.h"

namespace rf::web {

class WebWindow : public Window {
public:
    // Makes the context on the canvas matching selector ("#canvas") current; null with *why
    // set when the browser has no WebGL2.
    static std::unique_ptr<WebWindow> Open(const std::string& selector, std::string* why);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }
    // Drawing-buffer pixels per CSS pixel: the device pixel ratio (3 on many phones).
    float pixelRatio() const override { return Scale(); }
    bool es() const override { return true; }
    // No depth buffer: the renderer draws the 3D part into its own target (scaled or
    // multisampled, it would anyway), so the browser need not keep and clear one of the
    // canvas's whole size every frame.
    bool hasDepth() const override { return false; }

    // Sizes the drawing buffer to the page first, then moves the presses since the last call
    // into out.
    void Poll(std::vector<WindowEvent>& out) override;
    void Swap() override {}
    std::string Describe() const override;

    // How long after a touch the browser's mouse events are taken as made up from it, ms.
    static constexpr double kSyntheticMouseMs = 1000;

    // Browser callbacks (html5.h) land here.
    struct Callbacks;

private:
    WebWindow() = default;
    // Sizes the drawing buffer to the canvas's CSS size times the device pixel ratio, when
    // that changed (a turned phone, a resized window).
    void FitToPage();
    float Scale() const;  // drawing-buffer pixels per CSS pixel

    std::string selector_;
    long context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    int width_ = 0, height_ = 0;
    double cssWidth_ = 0, cssHeight_ = 0;
    PressTracker tracker_{kSyntheticMouseMs};
    std::vector<WindowEvent> presses_;
};

}  // namespace rf::web
