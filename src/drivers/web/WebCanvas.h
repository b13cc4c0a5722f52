// The page's canvas as the game's window: a WebGL2 context (OpenGL ES 3.0 to the renderer),
// the drawing buffer kept at the canvas's CSS size times the device pixel ratio, and the
// touches, mouse button and space bar on it turned into presses (PressTracker) with their
// positions in the drawing buffer's pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/PressTracker.h"
#include "platform/Window.h"

namespace rf::web {

class WebCanvas {
public:
    // Makes the context on the canvas matching selector ("#canvas") current; null with *why
    // set when the browser has no WebGL2.
    static std::unique_ptr<WebCanvas> Open(const std::string& selector, std::string* why);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Sizes the drawing buffer to the canvas's CSS size times the device pixel ratio, when that
    // changed (a turned phone, a resized window). Call once a frame before drawing.
    void FitToPage();
    int width() const { return width_; }
    int height() const { return height_; }
    // Drawing-buffer pixels per CSS pixel: the device pixel ratio (3 on many phones).
    float pixelRatio() const { return Scale(); }
    // The drawing buffer has no depth buffer: the renderer draws the 3D part into its own
    // target (scaled or multisampled, it would anyway), so the browser need not keep and clear
    // one of the canvas's whole size every frame.
    static constexpr bool kDepth = false;

    // How long after a touch the browser's mouse events are taken as made up from it, ms.
    static constexpr double kSyntheticMouseMs = 1000;

    // Moves the presses since the last call into out.
    void TakePresses(std::vector<WindowEvent>& out);

    // The WebGL renderer string, for the log.
    std::string contextInfo() const;

    // Browser callbacks (html5.h) land here.
    struct Callbacks;

private:
    WebCanvas() = default;
    float Scale() const;  // drawing-buffer pixels per CSS pixel

    std::string selector_;
    long context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    int width_ = 0, height_ = 0;
    double cssWidth_ = 0, cssHeight_ = 0;
    PressTracker tracker_{kSyntheticMouseMs};
    std::vector<WindowEvent> presses_;
};

}  // namespace rf::web
