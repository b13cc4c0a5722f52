#include "platform/Input.h"

#include "platform/Trace.h"

namespace rf::Input {
namespace {
TouchHandler g_touch;
ClickHandler g_click;
PressHandler g_press;
bool g_pressed = false;
bool g_onControl = false;  // the pointer went down on a control: its release is the control's
}  // namespace

void SetTouchHandler(TouchHandler h) { g_touch = std::move(h); }
void SetClickHandler(ClickHandler h) { g_click = std::move(h); }
void SetPressHandler(PressHandler h) { g_press = std::move(h); }

void Touch(bool pressed) {
    g_pressed = pressed;
    if (Trace::On()) Trace::Emit("touch", {{"pressed", pressed}});
    // A copy, so a handler may replace itself while it runs.
    if (TouchHandler h = g_touch) h(pressed);
}

bool Click(const std::string& control) {
    if (Trace::On()) Trace::Emit("click", {{"name", control}});
    ClickHandler h = g_click;
    return h && h(control);
}

void Pointer(bool pressed, float x, float y) {
    if (Trace::On()) Trace::Emit("pointer", {{"pressed", pressed}, {"x", x}, {"y", y}});
    if (!pressed) {
        if (g_onControl) g_onControl = false;
        else if (g_pressed) Touch(false);
        return;
    }
    if (g_pressed || g_onControl) return;  // a second press without a release: the first holds
    PressHandler h = g_press;
    if (h && h(x, y)) {
        g_onControl = true;
        return;
    }
    Touch(true);
}

bool pressed() { return g_pressed; }

bool holdingControl() { return g_onControl; }

}  // namespace rf::Input
