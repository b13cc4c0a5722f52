// The page's frame loop: the browser's animation frames call frame(dt) until it returns
// false, then done() runs once. Frames stop while the tab is hidden (FrameClock) and while the
// page sets Module.rfPaused (its pause screen). The call returns at once; the loop goes on
// after the program's main has returned.
#pragma once

#include <functional>

namespace rf::web {

void RunPageLoop(std::function<bool(float dt)> frame, std::function<void()> done);

// Whether this is node (the headless game) rather than a page.
bool InNode();

}  // namespace rf::web
