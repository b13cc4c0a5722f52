// Player input as the game sees it: the touch (pressed or released) and clicks on named
// controls. A device backend or the headless runner delivers; game code registers handlers.
#pragma once

#include <functional>
#include <string>

namespace rf::Input {

using TouchHandler = std::function<void(bool pressed)>;
// Returns false when it has no control of that name.
using ClickHandler = std::function<bool(const std::string& control)>;

// One handler of each kind; a new one replaces the old, nullptr removes it.
void SetTouchHandler(TouchHandler h);
void SetClickHandler(ClickHandler h);

// Delivery, on the game thread (the input phase of a frame). Each first emits the trace
// event "touch" {pressed} or "click" {control}, then calls the handler.
void Touch(bool pressed);
// False when no handler took the click.
bool Click(const std::string& control);
// Whether the finger is down, after the last Touch.
bool pressed();

}  // namespace rf::Input
