/*
 * Turns finger, mouse, space bar and gamepad input into press and release events. The handlers
 * share one pattern: read held() first, alter the set or flag for that source, then let Change
 * compare the two answers and append an event only on a flip. If held() were read after the edit,
 * the two would be equal and nothing would be sent.
 */
#include "platform/PressTracker.h"

namespace rf {

void PressTracker::Change(bool wasHeld, float x, float y, std::vector<WindowEvent>& out) {
    if (wasHeld != held())
        out.push_back({held() ? WindowEvent::Press : WindowEvent::Release, x, y});
}

void PressTracker::FingerDown(long long id, float x, float y, double now,
                              std::vector<WindowEvent>& out) {
    // Stamped before the duplicate check, so a repeated down also restarts the time in which mouse
    // presses are ignored.
    lastTouch_ = now;
    bool was = held();
    if (!fingers_.insert(id).second) return;
    At(x, y);
    Change(was, x, y, out);
}

void PressTracker::FingerUp(long long id, float x, float y, double now,
                            std::vector<WindowEvent>& out) {
    lastTouch_ = now;
    bool was = held();
    if (!fingers_.erase(id)) return;
    At(x, y);
    Change(was, x, y, out);
}

void PressTracker::MouseDown(int button, float x, float y, double now,
                             std::vector<WindowEvent>& out) {
    // With syntheticMouseMs_ at 500 and a touch at 1000, a mouse press at 1499 is dropped and one
    // at 1500 counts. At 0 none is dropped, as time never goes back.
    bool synthetic = lastTouch_ >= 0 && now - lastTouch_ < syntheticMouseMs_;
    if (button != 0 || synthetic || mouse_) return;
    bool was = held();
    mouse_ = true;
    At(x, y);
    Change(was, x, y, out);
}

void PressTracker::MouseUp(int button, float x, float y, std::vector<WindowEvent>& out) {
    // The up that follows an ignored down finds mouse_ false and ends here.
    if (button != 0 || !mouse_) return;
    bool was = held();
    mouse_ = false;
    At(x, y);
    Change(was, x, y, out);
}

void PressTracker::SpaceDown(bool repeat, std::vector<WindowEvent>& out) {
    if (repeat || space_) return;
    bool was = held();
    space_ = true;
    Change(was, kNoPosition, kNoPosition, out);
}

void PressTracker::SpaceUp(std::vector<WindowEvent>& out) {
    if (!space_) return;
    bool was = held();
    space_ = false;
    Change(was, kNoPosition, kNoPosition, out);
}

void PressTracker::Pad(int pad, PadControl control, bool down, std::vector<WindowEvent>& out) {
    bool was = held();
    if (down)
        pads_.insert({pad, control});
    else
        pads_.erase({pad, control});
    Change(was, kNoPosition, kNoPosition, out);
}

void PressTracker::PadButton(int pad, bool down, std::vector<WindowEvent>& out) {
    Pad(pad, kPadButton, down, out);
}

void PressTracker::PadTrigger(int pad, float pull, std::vector<WindowEvent>& out) {
    bool in = pads_.count({pad, kPadTrigger}) > 0;
    // A pull of 0.5 presses, easing to 0.3 keeps the hold, and 0.2 lets go.
    if (!in && pull >= kTriggerPress)
        Pad(pad, kPadTrigger, true, out);
    else if (in && pull < kTriggerRelease)
        Pad(pad, kPadTrigger, false, out);
}

void PressTracker::PadGone(int pad, std::vector<WindowEvent>& out) {
    bool was = held();
    pads_.erase({pad, kPadButton});
    pads_.erase({pad, kPadTrigger});
    Change(was, kNoPosition, kNoPosition, out);
}

void PressTracker::ReleaseAll(std::vector<WindowEvent>& out) {
    bool was = held();
    fingers_.clear();
    pads_.clear();
    mouse_ = space_ = false;
    Change(was, lastX_, lastY_, out);
}

}  // namespace rf
