// A device's fingers, left mouse button, space bar and gamepads turned into the game's one
// press: any of them held is a press, and the press ends when the last of them is let go, so
// two fingers, or a finger and the space bar, or a pad's A button and its trigger, press once. The
// window drivers feed it their device's events. Positions are in the drawable's pixels, origin
// top-left.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "platform/Window.h"

namespace rf {

class PressTracker {
public:
    // Where the space bar presses: nowhere on the screen, so it never lands on a control and
    // always reaches the game as a touch.
    static constexpr float kNoPosition = -1;

    // Mouse presses this soon after a touch, milliseconds, are taken as made up from the touch
    // and ignored (a browser sends them after a tap); 0 where the device marks its made-up
    // mouse events itself and the driver drops them.
    explicit PressTracker(double syntheticMouseMs = 0) : syntheticMouseMs_(syntheticMouseMs) {}

    // now: the event's time stamp in milliseconds (any origin, never going back). Each appends
    // the press or release it makes, if any.
    void FingerDown(long long id, float x, float y, double now, std::vector<WindowEvent>& out);
    // Also a cancelled touch. A finger that never went down ends nothing.
    void FingerUp(long long id, float x, float y, double now, std::vector<WindowEvent>& out);
    // button: 0 the left, 1 the middle, 2 the right (as a browser numbers them); only the left
    // presses. A button held is let go even when a touch came meanwhile.
    void MouseDown(int button, float x, float y, double now, std::vector<WindowEvent>& out);
    void MouseUp(int button, float x, float y, std::vector<WindowEvent>& out);
    // repeat: the key's auto-repeat while it is held, which changes nothing.
    void SpaceDown(bool repeat, std::vector<WindowEvent>& out);
    void SpaceUp(std::vector<WindowEvent>& out);
    // A gamepad's A button and its right trigger press, like the space bar on no screen
    // position; pad: the device's id. pull: how far the trigger is in, 0 to 1. It presses
    // from kTriggerPress and lets go below kTriggerRelease, so a trigger resting half way in
    // does not flutter.
    static constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.25f;
    void PadButton(int pad, bool down, std::vector<WindowEvent>& out);
    void PadTrigger(int pad, float pull, std::vector<WindowEvent>& out);
    // The pad went away: whatever of it was held is let go.
    void PadGone(int pad, std::vector<WindowEvent>& out);
    // Everything let go at once (the window lost the focus, the page was hidden): the release,
    // if something was held, at the last finger or mouse position.
    void ReleaseAll(std::vector<WindowEvent>& out);

    bool held() const { return holds() > 0; }

private:
    enum PadControl { kPadButton, kPadTrigger };
    int holds() const { return int(fingers_.size() + pads_.size()) + mouse_ + space_; }
    // Holds or lets go a pad's control, pressing nowhere.
    void Pad(int pad, PadControl control, bool down, std::vector<WindowEvent>& out);
    // Appends the press or release that going from wasHeld to held() makes, at (x, y).
    void Change(bool wasHeld, float x, float y, std::vector<WindowEvent>& out);
    // Remembers a finger or mouse position, where ReleaseAll lets go.
    void At(float x, float y) { lastX_ = x, lastY_ = y; }

    double syntheticMouseMs_;
    std::set<long long> fingers_;
    std::set<std::pair<int, PadControl>> pads_;  // the pads' controls held
    bool mouse_ = false, space_ = false;
    double lastTouch_ = -1;  // time stamp of the last touch event; -1 before the first
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace rf
