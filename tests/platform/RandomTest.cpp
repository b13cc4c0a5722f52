#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "core/Random.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

std::vector<int> Draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::Range(0, 1000000));
    return out;
}

}  // namespace

TEST(RandomTest, IntRangeExcludesTheUpperBound) {
    Random::SetSeed(5);
    struct Case {
        int lo, hi;
    } cases[] = {{0, 3}, {-2, 2}, {7, 8}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.hi) - c.lo)
            << "every value of [" << c.lo << ", " << c.hi << ") shows up";
    }
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST(RandomTest, FloatRangeReachesBothBoundsExactly) {
    // With seed 62 the 24-bit draw hits both its ends within 1.6 million draws. The bounds
    // are a pair for which min + (max - min) * 1 rounds past max.
    const float lo = -82.9911575f, hi = 65.9206696f;
    Random::SetSeed(62);
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 1'600'000; ++i) {
        float v = Random::Range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        seenLo = std::min(seenLo, v);
        seenHi = std::max(seenHi, v);
    }
    EXPECT_EQ(seenLo, lo);
    EXPECT_EQ(seenHi, hi);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    float v = Random::value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

TEST(RandomTest, SameSeedRepeatsTheStream) {
    Random::SetSeed(1234);
    std::vector<int> a = Draws(20);
    Random::SetSeed(1234);
    EXPECT_EQ(Draws(20), a);
    Random::SetSeed(1235);
    EXPECT_NE(Draws(20), a);
}

TEST(RandomTest, ReadingTheSeedLeavesTheStreamAndReproducesWhatFollows) {
    Random::SetSeed(99);
    Draws(7);
    int s = Random::seed();
    EXPECT_EQ(Random::seed(), s) << "reading twice gives the same value";
    std::vector<int> next = Draws(10);
    Random::SetSeed(99);
    Draws(7);
    Random::seed();
    EXPECT_EQ(Draws(10), next) << "reading does not advance the stream";

    Random::SetSeed(s);
    std::vector<int> fromRead = Draws(10);
    Random::SetSeed(s);
    EXPECT_EQ(Draws(10), fromRead);
}

TEST(RandomTest, ReseedingWithTheReadValueDoesNotRepeatThePreviousStretch) {
    Random::SetSeed(42);
    std::vector<int> first = Draws(10);
    Random::SetSeed(Random::seed());
    std::vector<int> second = Draws(10);
    EXPECT_NE(second, first);
    // A draw the game makes right after re-seeding (say, the first ring of a level) is not
    // the one that came right after the earlier seeding either.
    EXPECT_NE(second[0], first[0]);
}

TEST(RandomTest, EachSceneDrawsFromItsOwnSourceStartingWhereTheSharedOneWas) {
    Random::SetSeed(77);
    std::vector<int> expected = Draws(6);

    Random::SetSeed(77);
    Scene a;  // current: the shared source is a's, seeded 77
    std::vector<int> fromA = Draws(3);
    Scene b;  // starts from a's state after three draws
    RandomSource afterThree = a.random();
    std::vector<int> fromB = Draws(3);
    EXPECT_EQ(fromA, std::vector<int>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(fromB, std::vector<int>(expected.begin() + 3, expected.end()));

    // a's stream is its own: b's draws did not move it.
    a.MakeCurrent();
    EXPECT_EQ(Draws(3), fromB) << "a goes on from where it stood when b was made";
    RandomSource copy = afterThree;
    EXPECT_EQ(copy.Range(0, 1000000), fromB[0]) << "a source is a value: a copy repeats its stream";
}
