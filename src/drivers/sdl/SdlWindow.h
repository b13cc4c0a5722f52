// The desktop's window (SDL2), resizable and high-DPI aware. No SDL type leaks out of this
// header.
//
// Implemented:
//  [x] An OpenGL 3.3 core context, OpenGL ES 3.0 where the driver offers only that
//  [x] The drawable's size in pixels (high-DPI, fullscreen)
//  [x] One press from fingers, the left mouse button and the space bar (PressTracker); the
//      mouse events SDL makes up from touches ignored
//  [x] Escape and the close button ask to quit
//  [x] Focus lost and gained, whatever was held let go on the loss (the loop holds the game
//      clock meanwhile), and Wait for the next event while paused
//  [x] Vsync, adaptive where the driver has it; a loop without it limits its frame rate
//  [x] Gamepads (SDL's game controllers, plugged in before or while it runs): the A button
//      and the right trigger press (PressTracker); unplugging one lets go of what it held
//  [x] A rumble of every gamepad for the crash pulse (Play, the Haptics backend)
//  [ ] Pixel ratio: 1, the drawable's pixels are the layout's
//  [ ] Other keys and pad buttons
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Haptics.h"
#include "platform/PressTracker.h"
#include "platform/Window.h"

namespace rf {

struct WindowOptions {
    int width = 540, height = 960;  // the window's size in pixels (portrait)
    int maxSide = 0;                // the window may not grow beyond this many pixels a side
                                    // (asked of the window manager); 0: no limit
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Ringfall";
};

class SdlWindow : public Window {
public:
    // Opens the window and makes its GL context current; null with *why set (one line) when
    // there is no display or no usable OpenGL.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& o, std::string* why);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    int drawableWidth() const override;
    int drawableHeight() const override;
    float pixelRatio() const override { return 1; }
    bool es() const override { return es_; }
    bool hasDepth() const override { return true; }

    void Poll(std::vector<WindowEvent>& out) override;
    void Swap() override;
    // "window 540x960 on x11 with vsync"
    std::string Describe() const override;

    // Waits up to ms milliseconds for an event (used while the game is paused).
    void Wait(int ms);
    // Whether Swap waits for the display's refresh.
    bool vsync() const { return vsync_; }
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    std::string driver() const;
    // The display's refresh rate in Hz (0 when unknown).
    int refreshRate() const;

    // The gamepads' rumble as the game's haptics: the crash rumbles every open pad; the
    // lighter pulses (a smash, fire mode) are left to phones.
    void Play(Haptics::Pulse pulse);
    // The gamepads open (Poll opens those plugged in).
    int padCount() const { return static_cast<int>(pads_.size()); }

private:
    SdlWindow() = default;
    void OpenPad(int deviceIndex);
    void ClosePad(int instanceId, std::vector<WindowEvent>& out);

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool es_ = false;
    bool vsync_ = false;
    bool padsOn_ = false;  // SDL's game controllers started
    PressTracker presses_;
    struct Pad {
        int id;        // SDL's joystick instance id
        void* device;  // SDL_GameController
    };
    std::vector<Pad> pads_;
};

}  // namespace rf
