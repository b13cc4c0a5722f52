#include "platform/Input.h"

#include "core/Trace.h"
#include "platform/Services.h"

namespace rf::Input {
namespace {
// The run's handlers and pointer state.
struct State {
    TouchHandler touch;
    ClickHandler click;
    PressHandler press;
    bool pressed = false;
    bool onControl = false;  // the pointer went down on a control: its release is the control's
};
}  // namespace

void SetTouchHandler(Services& run, TouchHandler h) {
    run.Get<State>().touch = std::move(h);
}
void SetClickHandler(Services& run, ClickHandler h) {
    run.Get<State>().click = std::move(h);
}
void SetPressHandler(Services& run, PressHandler h) {
    run.Get<State>().press = std::move(h);
}

void Touch(Services& run, bool pressed) {
    run.Get<State>().pressed = pressed;
    if (Trace::On()) Trace::Emit("touch", {{"pressed", pressed}});
    // A copy, so a handler may replace itself while it runs.
    if (TouchHandler h = run.Get<State>().touch) h(pressed);
}

bool Click(Services& run, const std::string& control) {
    if (Trace::On()) Trace::Emit("click", {{"name", control}});
    ClickHandler h = run.Get<State>().click;
    return h && h(control);
}

void Pointer(Services& run, bool pressed, float x, float y) {
    if (Trace::On()) Trace::Emit("pointer", {{"pressed", pressed}, {"x", x}, {"y", y}});
    State& s = run.Get<State>();
    if (!pressed) {
        if (s.onControl)
            s.onControl = false;
        else if (s.pressed)
            Touch(run, false);
        return;
    }
    if (s.pressed || s.onControl) return;  // a second press without a release: the first holds
    PressHandler h = s.press;
    if (h && h(x, y)) {
        run.Get<State>().onControl = true;
        return;
    }
    Touch(run, true);
}

bool pressed(Services& run) {
    return run.Get<State>().pressed;
}

bool holdingControl(Services& run) {
    return run.Get<State>().onControl;
}

}  // namespace rf::Input
