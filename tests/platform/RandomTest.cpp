#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "core/Random.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

std::vector<int> Draws(RandomSource& r, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.Range(0, 1000000));
    return out;
}

}  // namespace

TEST(RandomTest, IntRangeExcludesTheUpperBound) {
    RandomSource r;
    r.SetSeed(5);
    struct Case {
        int lo, hi;
    } cases[] = {{0, 3}, {-2, 2}, {7, 8}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.hi) - c.lo)
            << "every value of [" << c.lo << ", " << c.hi << ") shows up";
    }
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
}

TEST(RandomTest, FloatRangeReachesBothBoundsExactly) {
    RandomSource r;
    // With seed 62 the 24-bit draw hits both its ends within 1.6 million draws. The bounds
    // are a pair for which min + (max - min) * 1 rounds past max.
    const float lo = -82.9911575f, hi = 65.9206696f;
    r.SetSeed(62);
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 1'600'000; ++i) {
        float v = r.Range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        seenLo = std::min(seenLo, v);
        seenHi = std::max(seenHi, v);
    }
    EXPECT_EQ(seenLo, lo);
    EXPECT_EQ(seenHi, hi);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    float v = r.value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

TEST(RandomTest, SameSeedRepeatsTheStream) {
    RandomSource r;
    r.SetSeed(1234);
    std::vector<int> a = Draws(r, 20);
    r.SetSeed(1234);
    EXPECT_EQ(Draws(r, 20), a);
    r.SetSeed(1235);
    EXPECT_NE(Draws(r, 20), a);
}

TEST(RandomTest, ReadingTheSeedLeavesTheStreamAndReproducesWhatFollows) {
    RandomSource r;
    r.SetSeed(99);
    Draws(r, 7);
    int s = r.seed();
    EXPECT_EQ(r.seed(), s) << "reading twice gives the same value";
    std::vector<int> next = Draws(r, 10);
    r.SetSeed(99);
    Draws(r, 7);
    r.seed();
    EXPECT_EQ(Draws(r, 10), next) << "reading does not advance the stream";

    r.SetSeed(s);
    std::vector<int> fromRead = Draws(r, 10);
    r.SetSeed(s);
    EXPECT_EQ(Draws(r, 10), fromRead);
}

TEST(RandomTest, ReseedingWithTheReadValueDoesNotRepeatThePreviousStretch) {
    RandomSource r;
    r.SetSeed(42);
    std::vector<int> first = Draws(r, 10);
    r.SetSeed(r.seed());
    std::vector<int> second = Draws(r, 10);
    EXPECT_NE(second, first);
    // A draw the game makes right after re-seeding (say, the first ring of a level) is not
    // the one that came right after the earlier seeding either.
    EXPECT_NE(second[0], first[0]);
}

TEST(RandomTest, EachSceneDrawsFromItsOwnSource) {
    RandomSource r(77);
    std::vector<int> expected = Draws(r, 6);

    // Two scenes seeded alike give the same stream, however their draws interleave.
    Scene a, b;
    a.random().SetSeed(77);
    b.random().SetSeed(77);
    std::vector<int> fromA = Draws(a.random(), 3);
    RandomSource afterThree = a.random();
    std::vector<int> fromB = Draws(b.random(), 6);
    EXPECT_EQ(fromA, std::vector<int>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(fromB, expected) << "a's draws did not move b's source";
    EXPECT_EQ(Draws(a.random(), 3), std::vector<int>(expected.begin() + 3, expected.end()))
        << "a goes on from where it stood";
    RandomSource copy = afterThree;
    EXPECT_EQ(copy.Range(0, 1000000), expected[3])
        << "a source is a value: a copy repeats its stream";

    // A new scene starts from the fixed state, whatever scenes came before.
    Scene c;
    RandomSource fixed;
    EXPECT_EQ(Draws(c.random(), 3), Draws(fixed, 3));
}
