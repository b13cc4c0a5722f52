#include "platform/Input.h"

#include "core/Trace.h"
#include "platform/Services.h"

namespace rf::Input {
namespace {
// The current services' handlers and pointer state.
struct State {
    TouchHandler touch;
    ClickHandler click;
    PressHandler press;
    bool pressed = false;
    bool onControl = false;  // the pointer went down on a control: its release is the control's
};
State& S() {
    return Services::Current().Get<State>();
}
}  // namespace

void SetTouchHandler(TouchHandler h) {
    S().touch = std::move(h);
}
void SetClickHandler(ClickHandler h) {
    S().click = std::move(h);
}
void SetPressHandler(PressHandler h) {
    S().press = std::move(h);
}

void Touch(bool pressed) {
    S().pressed = pressed;
    if (Trace::On()) Trace::Emit("touch", {{"pressed", pressed}});
    // A copy, so a handler may replace itself while it runs.
    if (TouchHandler h = S().touch) h(pressed);
}

bool Click(const std::string& control) {
    if (Trace::On()) Trace::Emit("click", {{"name", control}});
    ClickHandler h = S().click;
    return h && h(control);
}

void Pointer(bool pressed, float x, float y) {
    if (Trace::On()) Trace::Emit("pointer", {{"pressed", pressed}, {"x", x}, {"y", y}});
    State& s = S();
    if (!pressed) {
        if (s.onControl)
            s.onControl = false;
        else if (s.pressed)
            Touch(false);
        return;
    }
    if (s.pressed || s.onControl) return;  // a second press without a release: the first holds
    PressHandler h = s.press;
    if (h && h(x, y)) {
        S().onControl = true;
        return;
    }
    Touch(true);
}

bool pressed() {
    return S().pressed;
}

bool holdingControl() {
    return S().onControl;
}

}  // namespace rf::Input
