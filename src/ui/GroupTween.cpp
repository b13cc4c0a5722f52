/*
 * Keeps two end amounts, a start time and a length, from which Amount works out the present value
 * on demand. Go and Set write them, and Apply maps the amount to widget properties.
 */
#include "ui/GroupTween.h"

#include "effects/Effect.h"
#include "platform/Widgets.h"

namespace rf {

namespace {
// Past this shown amount a showing group's controls take presses.
constexpr float kLiveFrom = 0.5f;
}  // namespace

void GroupTween::Go(bool shown, float now, float delay) {
    float to = shown ? 1.0f : 0.0f;
    // Read before the fields below change, so reversing halfway continues from the amount on show.
    float from = Amount(now);
    if (to == to_ && from == to) return;  // already there
    from_ = from;
    to_ = to;
    start_ = now + (delay > 0 ? delay : 0);
    time_ = shown ? showTime : hideTime;
}

void GroupTween::Set(bool shown) {
    // With both ends equal, Amount returns this value even if an earlier start_ still lies ahead.
    from_ = to_ = shown ? 1.0f : 0.0f;
    time_ = 0;
}

float GroupTween::Amount(float now) const {
    if (now <= start_) return from_;
    if (time_ <= 0) return to_;
    return from_ + (to_ - from_) * EaseOut((now - start_) / time_);
}

bool GroupTween::Settled(float now) const {
    return now >= start_ + time_;
}

void GroupTween::Apply(CanvasGroup& g, float now, CanvasGroup* moved) const {
    float a = Amount(now);
    g.alpha = Clamp01(a) * shownAlpha;
    g.interactable = target() && a > kLiveFrom;
    CanvasGroup& m = moved ? *moved : g;
    m.scale = scaleFrom + (1 - scaleFrom) * a;
    m.offset = slideFrom * (1 - a);
}

}  // namespace rf
