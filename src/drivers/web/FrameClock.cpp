#include "drivers/web/FrameClock.h"

#include <algorithm>

namespace rf::web {

float FrameClock::Tick(double now) {
    float dt =
        last_ ? static_cast<float>(std::clamp(now - *last_, 0.0, double(kMaxFrame))) : kFirstFrame;
    last_ = now;
    return dt;
}

void FrameClock::SetHidden(bool hidden) {
    if (hidden_ && !hidden) last_.reset();  // the time away is not played
    hidden_ = hidden;
}

}  // namespace rf::web
