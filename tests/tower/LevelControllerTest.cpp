/*
 * Builds small towers in a fresh TowerScene per test and checks what LevelController leaves under
 * the core object: rings from top to bottom as children 0 upwards, then the finish as the last
 * child. Further tests call its steps directly, such as choosing a record for a level, filling the
 * wall mask, sizing a ring or building one stretch. Where random draws matter the scene's
 * generator is seeded first, and log lines and trace events are captured to see which branch ran.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "core/Trace.h"
#include "tower/TowerFixture.h"

using namespace rf;
using namespace rf::test;

namespace {

// Sets the two values the tests vary and leaves the rest at their defaults. The first startEmpty
// rings form the top sector, which has no walls.
EnemyConfig Record(int length, int startEmpty) {
    EnemyConfig c;
    c.length = length;
    c.startEmpty = startEmpty;
    return c;
}

int CountWalls(const std::vector<bool>& w) {
    return static_cast<int>(std::count(w.begin(), w.end(), true));
}

}  // namespace

TEST(LevelController, DefaultRecordBuildsItsLengthWhateverTheDraws) {
    for (int seed : {1, 2, 3, 77, 1234}) {
        TowerScene t;
        t.scene.random().SetSeed(seed);
        EXPECT_EQ(t.Build(1), 40) << "seed " << seed;
        // Children 0 to 39 are the rings and child 40 is the finish, an order the other tests rely
        // on when they index the core.
        ASSERT_EQ(t.core->childCount(), 41u) << "40 rings and the finish, seed " << seed;
        for (size_t k = 0; k < 40; ++k) {
            ASSERT_NE(t.Ring(k), nullptr);
            // Rings hang 0.28 apart downwards from the origin, so ring 1 is at -0.28 and ring 39
            // at -10.92.
            EXPECT_FLOAT_EQ(t.core->child(k)->localPosition().y, -0.28f * static_cast<float>(k));
        }
        EXPECT_NE(t.core->child(40)->Get<FinishPark>(), nullptr);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(CountWalls(t.Walls(k)), 0) << "top sector ring " << k;
    }
}

TEST(LevelController, OnlyTheTopThirtyRingsStartActive) {
    TowerScene t;
    t.Build(1);
    for (size_t k = 0; k < 40; ++k)
        EXPECT_EQ(t.core->child(k)->activeSelf(), k < 30) << "ring " << k;
}

TEST(LevelController, EachSmashActivatesOneMoreRing) {
    TowerScene t;
    t.Build(1);
    for (int i = 0; i < 5; ++i) t.builder->UpdateVisible();
    for (size_t k = 0; k < 40; ++k)
        EXPECT_EQ(t.core->child(k)->activeSelf(), k < 35) << "ring " << k;
    // Ten calls in all take the active rings from 30 to 40. The finish, child 40, must be on by
    // then as well, so it does not wait for an eleventh call.
    for (int i = 0; i < 5; ++i) t.builder->UpdateVisible();
    for (size_t k = 0; k < 41; ++k) EXPECT_TRUE(t.core->child(k)->activeSelf()) << "child " << k;
    t.builder->UpdateVisible();  // nothing left to show: no change, no failure
    EXPECT_EQ(t.core->childCount(), 41u);
}

TEST(LevelController, HideUnvisibleDeactivatesFromIndexThirty) {
    TowerScene t;
    t.Build(1);
    for (int i = 0; i < 10; ++i) t.builder->UpdateVisible();
    // The calls before this have switched everything on. Hiding goes by child index and not by
    // what was shown last, so the finish at index 40 goes dark too.
    t.builder->HideUnvisible();
    for (size_t k = 0; k < 41; ++k)
        EXPECT_EQ(t.core->child(k)->activeSelf(), k < 30) << "child " << k;
}

TEST(LevelController, RingColoursRampFromTopToBottom) {
    TowerScene t;
    t.builder->m_settings = {Record(11, 11)};  // no walls: every segment shows the ramp colour
    t.Build(1);
    EnemySkinColor p = TestPalette();
    for (size_t k = 0; k < 11; ++k) {
        // The last ring has index 10, so dividing by 10 gives it exactly colObj2; ring 0 gets
        // colObj1 and ring 5 the colour halfway.
        ColorRGBA want = Lerp(p.colObj1, p.colObj2, static_cast<float>(k) / 10.0f);
        for (auto& part : t.Ring(k)->m_parts) {
            ColorRGBA got = part->sceneObject()->Get<MeshRenderer>()->material()->color();
            EXPECT_NEAR(got.r, want.r, 1e-5f) << "ring " << k;
            EXPECT_NEAR(got.b, want.b, 1e-5f) << "ring " << k;
        }
    }
}

TEST(LevelController, DarkWallsTakeTheWallColour) {
    TowerScene t;
    EnemyConfig dense = Record(40, 2);
    // A high fill for both kinds of stretch, together with a fixed seed, makes sure that walls
    // turn up below the two empty rings.
    dense.fillMain = dense.sectorFill = 70;
    t.builder->m_settings = {dense};
    t.scene.random().SetSeed(9);
    t.Build(1);
    int walls = 0;
    for (size_t k = 0; k < 40; ++k)
        for (auto& part : t.Ring(k)->m_parts) {
            if (!part->isBoss) continue;
            ++walls;
            EXPECT_EQ(part->sceneObject()->Get<MeshRenderer>()->material()->color(),
                      TestPalette().colWall);
            EXPECT_FALSE(part->sceneObject()->Get<Collider>()->isTrigger) << "a dark wall is solid";
        }
    // Without a wall the checks in the loop would never run and the test would pass without having
    // looked at anything.
    EXPECT_GT(walls, 0);
}

TEST(LevelController, SameLevelBuildsTheSameRingSizes) {
    // Takes each ring's width from a newly built tower. The seed sets the scene's own random
    // stream and the level picks the tower, so the two influences can be varied separately.
    auto sizes = [](int level, int seed) {
        TowerScene t;
        t.scene.random().SetSeed(seed);
        t.Build(level);
        std::vector<float> s;
        for (size_t k = 0; k < 40; ++k) s.push_back(t.core->child(k)->localScale().x);
        return s;
    };
    // a and b differ in the seed alone and must match; other shares a's seed but not its level and
    // must differ.
    std::vector<float> a = sizes(3, 100), b = sizes(3, 200), other = sizes(4, 100);
    EXPECT_EQ(a, b) << "ring sizes depend on the level alone";
    EXPECT_NE(a, other);
    for (float s : a) {
        // The size is 1 minus a tenth of a sine, so it stays between 0.9 and 1.1; the small margin
        // covers float rounding.
        EXPECT_GE(s, 0.9f - 1e-6f);
        EXPECT_LE(s, 1.1f + 1e-6f);
    }
}

TEST(LevelController, GetScaleFollowsOneSineWaveAndRestoresTheSeed) {
    TowerScene t;
    t.scene.random().SetSeed(5);
    // Repeats the draws GetScale makes for level 5: seeded with the level, first the frequency,
    // then the phase. Swapping the two would give other numbers.
    float f = t.scene.random().Range(0.0f, 10.0f), phi = t.scene.random().Range(0.0f, kPi);
    // The state of the generator before the call must not show in the result, so the same ring is
    // measured after three different seeds.
    for (int prior : {0, 42, -7}) {
        t.scene.random().SetSeed(prior);
        float s = t.builder->GetScale(12, 40, 5);
        // Ring 12 of 40 lies 0.3 of the way down, so the sine is taken at phi + 0.3 * pi * f.
        EXPECT_NEAR(s, 1 - 0.1f * std::sin(phi + (12.0f / 40.0f) * kPi * f), 1e-5f);
    }
    // The draws that follow do not depend on the level's re-seeding.
    t.scene.random().SetSeed(11);
    t.builder->GetScale(0, 40, 1);
    // Had GetScale left its own seed behind, level 1 and level 2 would lead to different numbers
    // here. The range of 1 << 30 makes a match by accident very unlikely.
    int afterLevel1 = t.scene.random().Range(0, 1 << 30);
    t.scene.random().SetSeed(11);
    t.builder->GetScale(0, 40, 2);
    EXPECT_EQ(t.scene.random().Range(0, 1 << 30), afterLevel1);
}

TEST(LevelController, RebuildReplacesTheTower) {
    TowerScene t;
    t.Build(1);
    SceneObject* oldTop = t.core->child(0);
    // A Ref turns null when its object is destroyed, which a raw pointer cannot show; oldTop
    // itself must not be followed after the rebuild.
    Ref<SceneObject> watch = oldTop;
    t.builder->m_settings = {Record(12, 3)};
    EXPECT_EQ(t.Build(1), 12);
    // 12 rings and the finish: the 41 children of the first tower are already off the core when
    // Build returns.
    EXPECT_EQ(t.core->childCount(), 13u);
    EXPECT_FALSE(watch) << "the old rings are destroyed";
}

TEST(LevelController, ColumnSpansTheTower) {
    TowerScene t;
    t.Build(1);
    // 40 rings plus 4 spacings give 12.32. With a mesh two units tall the scale of 6.16 makes the
    // column that long, and its centre at 0.84 - 6.16 = -5.32 lets it run from 0.84 above the top
    // ring to -11.48, just below the finish at -11.2.
    float u = 0.28f * 44;
    EXPECT_FLOAT_EQ(t.column->localScale().y, u / 2);
    EXPECT_FLOAT_EQ(t.column->localPosition().y, 3 * 0.28f - u / 2);
}

TEST(LevelController, FinishSitsOneSpacingBelowTheLastRingWithTintedTop) {
    TowerScene t;
    t.Build(1);
    SceneObject* fin = t.core->child(40);
    EXPECT_NEAR(fin->localPosition().y, -0.28f * 40, 1e-4f);
    ColorRGBA top = fin->FindChild("Top")->Get<MeshRenderer>()->material()->color();
    // The finish's Top starts from white and moves 40 percent of the way to the palette's ball
    // colour.
    EXPECT_EQ(top, Lerp(ColorRGBA::white(), TestPalette().colBall, 0.4f));
}

TEST(LevelController, TopSectorOnlyPutsTheFinishLevelWithTheSecondRing) {
    TowerScene t;
    // Length equals startEmpty, so no stretch follows the top sector, and the finish's height is
    // then -0.28, the same as ring 1.
    t.builder->m_settings = {Record(10, 10)};
    EXPECT_EQ(t.Build(1), 10);
    ASSERT_EQ(t.core->childCount(), 11u);
    EXPECT_EQ(t.core->child(10)->localPosition(), (Vec3{0, -0.28f, 0}));
}

TEST(LevelController, SettingsRecordByLevel) {
    TowerScene t;
    // Every record has its own length, so the length alone tells which one came back.
    t.builder->m_settings = {Record(21, 1), Record(22, 1), Record(23, 1)};
    t.builder->m_seetingsLoop = {Record(31, 1), Record(32, 1)};
    struct Case {
        int level;
        int length;       // identifies the record (loop records get their length written)
        int record;       // index logged with "SN= ", -1 for loop levels
        bool loopSecond;  // loop levels: which loop record
    };
    // Plain records are taken at level / 2: level 1 gives 0, levels 2 and 3 give 1, levels 4 and 5
    // give 2. Level 6 would be index 3, past the three records, so the loop list starts there. Its
    // lengths grow by 2 a level from 100, so level 8 gets 104, and stop at 200 from level 56 on.
    // The two loop records take turns.
    const Case cases[] = {
        {1, 21, 0, false},    {2, 22, 1, false},   {3, 22, 1, false},     {4, 23, 2, false},
        {5, 23, 2, false},    {6, 100, -1, false}, {7, 102, -1, true},    {8, 104, -1, false},
        {56, 200, -1, false}, {57, 200, -1, true}, {300, 200, -1, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EnemyConfig& rec = t.builder->GetSettings(c.level);
        EXPECT_EQ(rec.length, c.length) << "level " << c.level;
        if (c.record >= 0) {
            // Addresses are compared because GetSettings returns the stored record itself, not a
            // copy. For loop levels it therefore writes the length into the list, over the 31 or
            // 32 set above.
            EXPECT_EQ(&rec, &t.builder->m_settings[static_cast<size_t>(c.record)]);
            EXPECT_EQ(log.Count("SN= " + std::to_string(c.record)), 1) << "level " << c.level;
        } else {
            EXPECT_EQ(&rec, &t.builder->m_seetingsLoop[c.loopSecond ? 1 : 0])
                << "level " << c.level;
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST(LevelController, SelectLevelPicksARecordWithoutTouchingIt) {
    TowerScene t;
    t.builder->m_settings = {Record(21, 1), Record(22, 1)};
    t.builder->m_seetingsLoop = {Record(31, 1), Record(32, 1)};
    // The selection counts through both lists as if they were joined: 1 is m_settings[1], and 3 is
    // past the two plain records, so it becomes loop record 3 - 2 = 1. The level of 40 plays no
    // part.
    t.builder->m_selectLevel = 1;
    EXPECT_EQ(&t.builder->GetSettings(40), &t.builder->m_settings[1]);
    t.builder->m_selectLevel = 3;
    EXPECT_EQ(&t.builder->GetSettings(40), &t.builder->m_seetingsLoop[1]);
    // Unlike a loop record chosen by level, a selected one keeps the length it was given.
    EXPECT_EQ(t.builder->m_seetingsLoop[1].length, 32);
}

TEST(LevelController, NegativeStoredLevelStillPicksARecord) {
    TowerScene t;
    t.builder->m_settings = {Record(21, 1), Record(22, 1), Record(23, 1)};
    // Halving -4 or -5 as for ordinary levels would give -2, which is no index. The test asks only
    // that the record lies inside m_settings, not which one it is.
    for (int level : {-1, -4, -5}) {
        EnemyConfig& rec = t.builder->GetSettings(level);
        EXPECT_GE(&rec, &t.builder->m_settings.front());
        EXPECT_LE(&rec, &t.builder->m_settings.back());
    }
}

TEST(LevelController, FullFillLeavesAnOpening) {
    TowerScene t;
    for (int seed = 0; seed < 50; ++seed) {
        t.scene.random().SetSeed(seed);
        // The mask is longer than the ring of 8 and starts at 7, a value that is neither open (0)
        // nor wall (1), so an entry the fill did not write can be recognised.
        std::vector<int> mask(10, 7);
        LogCapture log;
        t.builder->FillArrayWall(mask, 8, 100, 0.7f);  // lower half: a single opening
        // Even at a fill of 100 percent one segment stays open, otherwise the ring could not be
        // passed without hitting a wall.
        EXPECT_EQ(std::count(mask.begin(), mask.begin() + 8, 0), 1) << "seed " << seed;
        EXPECT_EQ(std::count(mask.begin() + 8, mask.end(), 7), 2)
            << "entries past the ring are left alone";
        EXPECT_EQ(log.Count("ADD RAND"), 0);
    }
}

TEST(LevelController, UpperHalfGetsASecondOpeningAwayFromTheFirst) {
    TowerScene t;
    int apart = 0;
    for (int seed = 0; seed < 60; ++seed) {
        t.scene.random().SetSeed(seed);
        std::vector<int> mask(10, 1);
        LogCapture log;
        // A depth of 0.2 is in the upper half, where a second opening is drawn and logged as "ADD
        // RAND", whether or not it ends up on the ring.
        t.builder->FillArrayWall(mask, 8, 100, 0.2f);
        EXPECT_EQ(log.Count("ADD RAND"), 1) << "seed " << seed;
        std::vector<int> open;
        for (int s = 0; s < 8; ++s)
            if (mask[static_cast<size_t>(s)] == 0) open.push_back(s);
        ASSERT_GE(open.size(), 1u);
        ASSERT_LE(open.size(), 2u);
        // Openings 2 and 5 count as apart because a wall stands between them; 2 and 3 are one wide
        // gap and do not.
        if (open.size() == 2 && open[1] - open[0] > 1) ++apart;
    }
    // The second draw covers the whole mask of 10, so it sometimes lands past the ring.
    EXPECT_GT(apart, 30);
}

TEST(LevelController, NoSecondOpeningForSmallRingsOrEmptyFill) {
    TowerScene t;
    struct Case {
        int count, fill;
        float depth;
        long open;
    };
    // All three are in the upper half, so depth would allow a second opening. Rings of 3 and 1
    // segments are too small for it, and with a fill of 0 all 8 segments are open already.
    const Case cases[] = {{3, 100, 0.1f, 1}, {8, 0, 0.1f, 8}, {1, 100, 0.1f, 1}};
    for (const Case& c : cases) {
        std::vector<int> mask(10, 1);
        LogCapture log;
        t.builder->FillArrayWall(mask, c.count, c.fill, c.depth);
        EXPECT_EQ(std::count(mask.begin(), mask.begin() + c.count, 0), c.open)
            << "count " << c.count;
        EXPECT_EQ(log.Count("ADD RAND"), 0);
    }
}

TEST(LevelController, StretchRingsArePlainOrCarryTheStretchPattern) {
    int allPatterned = 0, alternating = 0;
    const int seeds = 150;
    for (int seed = 0; seed < seeds; ++seed) {
        TowerScene t;
        t.builder->m_settings = {Record(40, 0)};
        t.builder->Build(1, TestPalette(), t.ringTemplate);  // sets the shape and clears
        t.builder->Clear();
        t.scene.Frame(0, 0);
        // Seeded after the preparing Build, which makes draws of its own, so the stretch below
        // starts right at the seed.
        t.scene.random().SetSeed(seed);
        // A fill of 100 leaves walls in the pattern, so one dark segment is enough to tell a
        // patterned ring from a plain one.
        t.builder->BuildSector(0, 8, 40, 1, 100, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1});
        const std::vector<int>& mask = t.builder->mask();
        std::string kinds;
        for (size_t k = 0; k < 8; ++k) {
            std::vector<bool> w = t.Walls(k);
            bool patterned = CountWalls(w) > 0;
            // Spells the stretch from top to bottom, one letter a ring, so "P.P.P.P." means that
            // rings 0, 2, 4 and 6 carry the pattern.
            kinds += patterned ? 'P' : '.';
            if (patterned) {
                // The patterned rings share one mask, which the builder still holds after the
                // stretch, so each of them must match it segment by segment.
                for (size_t s = 0; s < w.size(); ++s)
                    EXPECT_EQ(w[s], mask[s] == 1) << "seed " << seed;
            }
        }
        allPatterned += kinds == "PPPPPPPP";
        alternating += kinds == "P.P.P.P.";
    }
    // A third of the stretches each: mode 1 patterns every ring, mode 2 every other one.
    EXPECT_GT(allPatterned, seeds / 5);
    // A third of 150 seeds is about 50; asking for more than 30 leaves room for chance.
    EXPECT_GT(alternating, seeds / 5);
}

TEST(LevelController, TopFigurePosSkipsSmashedRings) {
    TowerScene t;
    t.Build(1);
    // Smashed rings keep their place under the core, as ring 3 is still child 3 afterwards, so the
    // top figure cannot simply be child 0.
    for (size_t k = 0; k < 3; ++k) t.Ring(k)->EnemyDeath();
    EXPECT_EQ(t.builder->TopFigurePos(), t.core->child(3)->position());
    t.builder->Clear();
    // With no ring left the position falls back to zero.
    EXPECT_EQ(t.builder->TopFigurePos(), Vec3{});
}

TEST(LevelController, BuildIsTraced) {
    // The sink below captures nothing, so it can only reach a static list. Clearing it first keeps
    // a repeated run in the same process from seeing old events.
    static std::vector<Json> events;
    events.clear();
    Trace::SetSink([](const char* ev, const Json& f) {
        if (std::string(ev) == "build") events.push_back(f);
    });
    TowerScene t;
    t.Build(1);
    // Taken off before the first ASSERT, which may leave the test early and would otherwise keep
    // the sink installed for later tests.
    Trace::SetSink(nullptr);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["level"], 1);
    EXPECT_EQ(events[0]["rings"], 40);
    // The dark segments, all segments and the rings with dark ones, as the rings hold them.
    int dark = 0, segments = 0, darkRings = 0;
    for (size_t i = 0; i < 40; ++i) {
        int d = 0;
        for (auto& part : t.Ring(i)->m_parts) d += part->isBoss;
        dark += d;
        segments += static_cast<int>(t.Ring(i)->m_parts.size());
        darkRings += d > 0;
    }
    // Makes sure the comparison of dark counts is not merely zero against zero.
    EXPECT_GT(dark, 0);
    EXPECT_EQ(events[0]["dark"], dark);
    EXPECT_EQ(events[0]["segments"], segments);
    EXPECT_EQ(events[0]["darkRings"], darkRings);
}

TEST(LevelController, ValidateNamesTheBrokenRule) {
    struct Case {
        const char* what;
        void (*change)(LevelController&);
        const char* expect;
    };
    // Each change breaks a single rule. A startEmpty of 41 is one more than the record's 40 rings,
    // and a selection of 2 is one past the end because the fixture has one plain and one loop
    // record.
    const Case cases[] = {
        {"length 1", [](LevelController& b) { b.m_settings[0].length = 1; },
         "m_settings[0]: length"},
        {"sectorLenMin 0", [](LevelController& b) { b.m_settings[0].sectorLenMin = 0; },
         "sectorLenMin"},
        {"max not above min", [](LevelController& b) { b.m_seetingsLoop[0].sectorLenMax = 6; },
         "m_seetingsLoop[0]: sectorLenMax"},
        {"sectorLenRandom 0", [](LevelController& b) { b.m_settings[0].sectorLenRandom = 0; },
         "sectorLenRandom"},
        {"top sector too long", [](LevelController& b) { b.m_settings[0].startEmpty = 41; },
         "startEmpty"},
        {"no settings", [](LevelController& b) { b.m_settings.clear(); }, "m_settings"},
        {"no loop settings", [](LevelController& b) { b.m_seetingsLoop.clear(); },
         "m_seetingsLoop"},
        {"select past the lists", [](LevelController& b) { b.m_selectLevel = 2; }, "m_selectLevel"},
        {"no finish", [](LevelController& b) { b.m_prefFinish = nullptr; }, "m_prefFinish"},
    };
    for (const Case& c : cases) {
        // A new tower for each case, so a broken value does not carry over. It must validate with
        // an empty message before the change, which ties the complaint to that change.
        TowerScene t;
        EXPECT_EQ(t.builder->Validate(), "");
        c.change(*t.builder);
        EXPECT_NE(t.builder->Validate().find(c.expect), std::string::npos)
            << c.what << ": " << t.builder->Validate();
    }
}
