// The page's touches, mouse button and space bar turned into the game's one press: a finger,
// the left button or the space bar held is a press, and the press ends when the last of them
// is let go. A tap also makes the browser send mouse events after its touch events; mouse
// events that soon after a touch are those, and are ignored, so a tap presses once.
// Positions are in the canvas's pixels (the caller scales CSS pixels by the canvas's ratio).
#pragma once

#include <set>
#include <vector>

namespace rf::web {

struct Press {
    bool pressed;  // false: the release
    float x, y;    // canvas pixels, origin top-left
};

class PressTracker {
public:
    // How long after a touch event mouse events are taken as made up from it, milliseconds.
    static constexpr double kSyntheticMouseMs = 1000;

    // now: the event's time stamp in milliseconds. Each appends the press or release it makes.
    void TouchStart(int id, float x, float y, double now, std::vector<Press>& out);
    void TouchEnd(int id, float x, float y, double now, std::vector<Press>& out);  // also cancel
    void MouseDown(int button, float x, float y, double now, std::vector<Press>& out);
    void MouseUp(int button, float x, float y, double now, std::vector<Press>& out);
    // The space bar; repeat: the browser's auto-repeat of a held key.
    void SpaceDown(bool repeat, std::vector<Press>& out);
    void SpaceUp(std::vector<Press>& out);
    // Everything let go at once (the page lost focus or was hidden).
    void ReleaseAll(std::vector<Press>& out);

    bool held() const { return holds() > 0; }

private:
    int holds() const { return int(fingers_.size()) + mouse_ + space_; }
    bool Synthetic(double now) const {
        return lastTouch_ >= 0 && now - lastTouch_ < kSyntheticMouseMs;
    }
    void Change(bool wasHeld, float x, float y, std::vector<Press>& out);

    std::set<int> fingers_;
    bool mouse_ = false, space_ = false;
    double lastTouch_ = -1;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace rf::web
