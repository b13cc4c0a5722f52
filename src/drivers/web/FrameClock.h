// The length of each frame in the browser, from the page's animation-frame timestamps. The
// game clock stops while the tab is hidden: the first frame after it shows again counts as
// one ordinary frame, not as the time away. A long stall (a slow phone, a debugger) counts as
// kMaxFrame at most, so the physics never has to catch up seconds in one frame.
#pragma once

#include <optional>

namespace rf::web {

class FrameClock {
public:
    static constexpr float kFirstFrame = 1.0f / 60;  // seconds, for a frame with no predecessor
    static constexpr float kMaxFrame = 0.1f;

    // The frame stamped now (seconds, any origin, never going back) began: its length.
    float Tick(double now);
    // The tab was hidden or shown again.
    void SetHidden(bool hidden);
    bool hidden() const { return hidden_; }

private:
    std::optional<double> last_;
    bool hidden_ = false;
};

}  // namespace rf::web
