// Player input as the game sees it: the touch (pressed or released) and clicks on named
// controls. A device backend or the headless runner delivers; game code registers handlers.
//
// A device gives pointer presses with a position (Pointer): a press that lands on a control
// becomes that control's click, and the release that ends it goes nowhere; any other press
// and its release reach the game as a touch.
#pragma once

#include <functional>
#include <string>

namespace rf {

class Scene;
class Services;

// Feeds the game in the input phase of every frame: a script of timed events, the bot, a
// device's queued events. The application owns its sources; the scene polls them in order.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(Scene& scene) = 0;
};

}  // namespace rf

namespace rf::Input {

using TouchHandler = std::function<void(bool pressed)>;
// Returns false when it has no control of that name.
using ClickHandler = std::function<bool(const std::string& control)>;

// Takes a press at (x, y) in screen pixels (origin top-left, y down) when a control lies
// there: presses the topmost active control under it and returns true; false otherwise.
using PressHandler = std::function<bool(float x, float y)>;

// The run's handlers, one of each kind; a new one replaces the old, nullptr removes it.
void SetTouchHandler(Services& run, TouchHandler h);
void SetClickHandler(Services& run, ClickHandler h);
void SetPressHandler(Services& run, PressHandler h);

// Delivery, on the game thread (the input phase of a frame). Each first emits the trace
// event "touch" {pressed} or "click" {name}, then calls the handler.
void Touch(Services& run, bool pressed);
// False when no handler took the click.
bool Click(Services& run, const std::string& control);
// A pointer going down (pressed) or up at (x, y) in screen pixels: a press on a control goes
// to the press handler, any other press and its release to Touch. Emits "pointer"
// {pressed, x, y} first.
void Pointer(Services& run, bool pressed, float x, float y);
// What was delivered, for a recording of the run: each Touch, Click and Pointer call made by
// whoever delivers (not the Touch a Pointer makes), before it takes effect.
struct Delivery {
    enum Kind { Touch, Click, Pointer } kind;
    bool pressed = false;                  // Touch, Pointer
    float x = 0, y = 0;                    // Pointer
    const std::string* control = nullptr;  // Click
};
using Observer = std::function<void(const Delivery&)>;
// The run's one observer; nullptr removes it.
void SetObserver(Services& run, Observer o);

// Whether the finger is down, after the last Touch.
bool pressed(Services& run);
// Whether the pointer is down on a control it pressed (the press handler took it).
bool holdingControl(Services& run);

}  // namespace rf::Input
