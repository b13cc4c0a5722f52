// The 3D part's resolution follows the frame time with hysteresis: sequences of measured frame
// intervals and the scale each leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/gl/DynamicResolution.h"

namespace rf::test {
namespace {

// Feeds a resolution scaler made-up frame times and checks the scale it ends at. Each case plays
// its spells in order into a fresh scaler and compares the scale after every spell, so state
// carries over within a case but not between cases. A second test checks Observe's return value,
// which reports a change on the very frame it happens.
constexpr float kQuick = 1 / 60.0f;  // a 60 Hz display's interval
constexpr float kSlow = 0.025f;      // 40 fps
constexpr float kBetween = 0.019f;   // neither in time nor slow
constexpr float kStall = 0.3f;       // a pause: a load, a page brought back

struct Spell {
    int frames;
    float seconds;
    float scaleAfter;
};

struct Case {
    const char* name;
    std::vector<Spell> runs;
};

TEST(DynamicResolutionTest, SequencesOfFrameTimesAndTheScaleTheyLeave) {
    // Six slow frames lower the scale by 0.1, and 90 in time raise it by 0.1. A raise soon
    // followed by a drop doubles that run to 180, then 360, hence the spells of 179 + 1 and 359 +
    // 1. In the last case the first raise takes 180 frames and the two after it 90 each.
    const Case cases[] = {
        {"frames in time keep the full resolution", {{600, kQuick, 1}}},
        {"one slow spell lowers it a step, not more", {{10, kSlow, 0.9f}}},
        {"five slow frames in ten do not lower it", {{50, 0, 1}}},  // 0: slow and quick by turns
        {"stalls are not slowness", {{5, kStall, 1}, {10, kQuick, 1}, {5, kStall, 1}}},
        {"a longer slow spell lowers it step by step", {{12, kSlow, 0.8f}, {89, kQuick, 0.8f}}},
        {"a long run in time raises it again", {{6, kSlow, 0.9f}, {90, kQuick, 1}}},
        {"never below half", {{200, 0.05f, 0.5f}}},
        {"frames neither in time nor slow hold it where it is",
         {{6, kSlow, 0.9f},
          {89, kQuick, 0.9f},
          {1, kBetween, 0.9f},
          {89, kQuick, 0.9f},
          {1, kQuick, 1}}},
        {"a raise taken back soon after waits twice as long the next time",
         {{6, kSlow, 0.9f},
          {90, kQuick, 1},
          {6, kSlow, 0.9f},
          {179, kQuick, 0.9f},
          {1, kQuick, 1},
          {6, kSlow, 0.9f},
          {359, kQuick, 0.9f},
          {1, kQuick, 1}}},
        {"a raise that holds brings the wait back",
         {{6, kSlow, 0.9f},
          {90, kQuick, 1},
          {6, kSlow, 0.9f},
          {12, kSlow, 0.7f},
          {180, kQuick, 0.8f},
          {90, kQuick, 0.9f},
          {90, kQuick, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl::DynamicResolution r;
        // Counts across the whole case, so the alternation does not restart with each spell: even
        // frames are quick, odd ones slow.
        int frame = 0;
        for (const Spell& run : c.runs) {
            for (int i = 0; i < run.frames; ++i, ++frame) {
                float s = run.seconds;
                if (s == 0) s = frame % 2 ? kSlow : kQuick;  // slow and in time by turns
                r.Observe(s);
            }
            EXPECT_FLOAT_EQ(r.scale(), run.scaleAfter) << "after frame " << frame;
        }
    }
}

TEST(DynamicResolutionTest, SaysWhenTheScaleChangesAndOnlyThen) {
    gl::DynamicResolution r;
    int changes = 0;
    // A true from Observe adds 1, so the sum stays 0 as long as no frame changes the scale.
    for (int i = 0; i < 5; ++i) changes += r.Observe(kSlow);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(r.Observe(kSlow));
    // One frame short of the 90 that raise the scale.
    for (int i = 0; i < 89; ++i) changes += r.Observe(kQuick);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(r.Observe(kQuick));
    EXPECT_FLOAT_EQ(r.scale(), 1);
    for (int i = 0; i < 500; ++i) changes += r.Observe(kQuick);
    EXPECT_EQ(changes, 0) << "at full resolution there is nothing to raise";
}

}  // namespace
}  // namespace rf::test
