// The page's frame loop: the browser's animation frames call frame(dt) until it returns
// false, then done() runs once. Frames stop while the tab is hidden (FrameClock) and while the
// page sets Module.rfPaused (its pause screen). The call returns at once; the loop goes on
// after the program's main has returned.
#pragma once

#include <functional>

namespace rf {
class Scene;
}

namespace rf::web {

// scene is the run's: the page's tests read its clock (Module._rf_game_time(),
// Module._rf_frame_count()) while the loop runs.
void RunPageLoop(std::function<bool(float dt)> frame, std::function<void()> done,
                 const Scene* scene);

// Whether this is node (the headless game) rather than a page.
bool InNode();

}  // namespace rf::web
