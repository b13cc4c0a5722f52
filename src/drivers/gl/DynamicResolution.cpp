#include "drivers/gl/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace rf::gl {

bool DynamicResolution::Observe(float seconds) {
    if (!(seconds > 0) || seconds >= t_.stall) return false;
    bool slow = seconds > t_.slowFrame;
    recent_[next_] = slow;
    next_ = (next_ + 1) % kWindow;
    seen_ = std::min(seen_ + 1, kWindow);
    quick_ = seconds <= t_.quickFrame ? quick_ + 1 : 0;
    if (sinceRaise_ >= 0 && ++sinceRaise_ >= t_.quickRun) {  // the raise held
        sinceRaise_ = -1;
        wait_ = 1;
    }
    int slowCount = static_cast<int>(std::count(recent_, recent_ + seen_, true));
    if (slowCount >= t_.slowOfLast && scale_ > t_.lowest) {
        // Taken back soon after a raise: that size was too much, so try it again later.
        if (sinceRaise_ >= 0) wait_ = std::min(wait_ * 2, t_.longestWait);
        sinceRaise_ = -1;
        Change(std::max(t_.lowest, scale_ - t_.step));
        return true;
    }
    if (quick_ >= t_.quickRun * wait_ && scale_ < 1) {
        Change(std::min(1.0f, scale_ + t_.step));
        sinceRaise_ = 0;
        return true;
    }
    return false;
}

void DynamicResolution::Change(float to) {
    // Whole steps, so the target's size takes few values and float sums do not drift.
    scale_ = std::round(to / t_.step) * t_.step;
    std::fill(recent_, recent_ + kWindow, false);
    next_ = seen_ = quick_ = 0;
}

}  // namespace rf::gl
