/*
 * Feeds a frame clock time stamps in seconds, mixed with hide and show events, and checks the
 * length it gives each frame. Each case runs its steps in order on a new clock, because a length
 * depends on the frames and visibility changes before it.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "drivers/web/FrameClock.h"

using rf::web::FrameClock;

namespace {

// A frame stamped at a time (seconds) and the length it must get, or the tab hidden or shown.
struct Frame {
    double at;
    float dt;
};
struct Visibility {
    bool hidden;
};
using Step = std::variant<Frame, Visibility>;

TEST(FrameClock, FrameLengths) {
    const float first = FrameClock::kFirstFrame, most = FrameClock::kMaxFrame;
    // Lengths run from the previous stamp even when that frame's own length was limited: after the
    // stall, 3.52 - 3.5 gives 0.02, and after the step back to 4.9, 4.95 gives 0.05. The frame at
    // 61.0 follows a hidden spell, so it gets the first-frame length, not 60 seconds.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"ordinary frames", {Frame{10.0, first}, Frame{10.016, 0.016f}, Frame{10.05, 0.034f}}},
        {"a stall counts as the longest frame",
         {Frame{1.0, first}, Frame{3.5, most}, Frame{3.52, 0.02f}}},
        {"a clock going back counts as nothing",
         {Frame{5.0, first}, Frame{4.9, 0.0f}, Frame{4.95, 0.05f}}},
        {"the time hidden is not played",
         {Frame{1.0, first}, Visibility{true}, Visibility{false}, Frame{61.0, first},
          Frame{61.01, 0.01f}}},
        {"hiding twice or showing a shown tab changes nothing",
         {Frame{1.0, first}, Visibility{false}, Frame{1.02, 0.02f}, Visibility{true},
          Visibility{true}, Visibility{false}, Frame{9.0, first}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock clock;
        for (const Step& s : c.steps) {
            if (const Visibility* v = std::get_if<Visibility>(&s)) {
                clock.SetHidden(v->hidden);
                EXPECT_EQ(clock.hidden(), v->hidden);
            } else {
                const Frame& f = std::get<Frame>(s);
                EXPECT_NEAR(clock.Tick(f.at), f.dt, 1e-6) << "frame at " << f.at;
            }
        }
    }
}

}  // namespace
