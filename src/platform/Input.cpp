#include "platform/Input.h"

#include "platform/Trace.h"

namespace rf::Input {
namespace {
TouchHandler g_touch;
ClickHandler g_click;
bool g_pressed = false;
}  // namespace

void SetTouchHandler(TouchHandler h) { g_touch = std::move(h); }
void SetClickHandler(ClickHandler h) { g_click = std::move(h); }

void Touch(bool pressed) {
    g_pressed = pressed;
    if (Trace::On()) Trace::Emit("touch", {{"pressed", pressed}});
    // A copy, so a handler may replace itself while it runs.
    if (TouchHandler h = g_touch) h(pressed);
}

bool Click(const std::string& control) {
    if (Trace::On()) Trace::Emit("click", {{"control", control}});
    ClickHandler h = g_click;
    return h && h(control);
}

bool pressed() { return g_pressed; }

}  // namespace rf::Input
