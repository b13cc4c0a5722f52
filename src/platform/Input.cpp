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
    Observer observer;
    int depth = 0;  // deliveries under way: a Touch a Pointer makes is not the deliverer's
};

// Tells the observer of a delivery from outside, and counts the delivery as under way.
class Delivering {
public:
    Delivering(State& s, const Delivery& d) : s_(s) {
        if (s_.depth++ == 0 && s_.observer) s_.observer(d);
    }
    ~Delivering() { --s_.depth; }
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;

private:
    State& s_;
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

void SetObserver(Services& run, Observer o) {
    run.Get<State>().observer = std::move(o);
}

void Touch(Services& run, bool pressed) {
    Delivering d(run.Get<State>(), {Delivery::Touch, pressed});
    run.Get<State>().pressed = pressed;
    if (Trace::On()) Trace::Emit("touch", {{"pressed", pressed}});
    // A copy, so a handler may replace itself while it runs.
    if (TouchHandler h = run.Get<State>().touch) h(pressed);
}

bool Click(Services& run, const std::string& control) {
    Delivering d(run.Get<State>(), {Delivery::Click, false, 0, 0, &control});
    if (Trace::On()) Trace::Emit("click", {{"name", control}});
    ClickHandler h = run.Get<State>().click;
    return h && h(control);
}

void Pointer(Services& run, bool pressed, float x, float y) {
    Delivering d(run.Get<State>(), {Delivery::Pointer, pressed, x, y});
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
