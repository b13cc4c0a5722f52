/*
 * A handler reads held(), updates its own input and passes the old value to Change, which appends
 * a Press only if held() flipped. Read after the update, the old value would hide the flip. Change
 * also keeps the position, which the space bar and ReleaseAll reuse because they bring none.
 */
#include "drivers/web/PressTracker.h"

namespace rf::web {

void PressTracker::Change(bool wasHeld, float x, float y, std::vector<Press>& out) {
    lastX_ = x;
    lastY_ = y;
    if (wasHeld != held()) out.push_back({held(), x, y});
}

void PressTracker::TouchStart(int id, float x, float y, double now, std::vector<Press>& out) {
    lastTouch_ = now;
    bool was = held();
    fingers_.insert(id);
    Change(was, x, y, out);
}

void PressTracker::TouchEnd(int id, float x, float y, double now, std::vector<Press>& out) {
    lastTouch_ = now;
    bool was = held();
    // An id that ReleaseAll already cleared erases nothing, so its late end adds no second
    // release.
    if (fingers_.erase(id)) Change(was, x, y, out);
}

void PressTracker::MouseDown(int button, float x, float y, double now, std::vector<Press>& out) {
    // After a touch at 5000, a left press at 5900 is dropped and one at 6000 counts.
    if (button != 0 || Synthetic(now) || mouse_) return;
    bool was = held();
    mouse_ = true;
    Change(was, x, y, out);
}

void PressTracker::MouseUp(int button, float x, float y, double now, std::vector<Press>& out) {
    if (button != 0 || !mouse_) return;
    (void)now;  // a button held is let go even when a touch came meanwhile
    bool was = held();
    mouse_ = false;
    Change(was, x, y, out);
}

void PressTracker::SpaceDown(bool repeat, std::vector<Press>& out) {
    if (repeat || space_) return;
    bool was = held();
    space_ = true;
    Change(was, lastX_, lastY_, out);
}

void PressTracker::SpaceUp(std::vector<Press>& out) {
    if (!space_) return;
    bool was = held();
    space_ = false;
    Change(was, lastX_, lastY_, out);
}

void PressTracker::ReleaseAll(std::vector<Press>& out) {
    bool was = held();
    fingers_.clear();
    mouse_ = space_ = false;
    Change(was, lastX_, lastY_, out);
}

}  // namespace rf::web
