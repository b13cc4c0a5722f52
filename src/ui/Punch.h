// A quick swell that settles back (a score that punches, a meter that pulses): the scale is
// 1 + size when played and eases back to 1, with the effects' easing, over time seconds. A
// plain value: its owner plays it and reads the scale every frame.
#pragma once

namespace rf {

struct Punch {
    explicit Punch(float size_ = 0.25f, float time_ = 0.18f) : size(size_), time(time_) {}
    float size;
    float time;

    void Play(float now) { start_ = now; }
    float Scale(float now) const;
    // Seconds since the last Play (a large number before the first).
    float Since(float now) const { return now - start_; }

private:
    float start_ = -1e9f;
};

}  // namespace rf
