/*
 * Drives the fire meter through its three states: counting smashes, filling and burning.
 * onKillBrick moves it forward and Scene::Frame drains it, so a test sets the balance by mixing
 * smashes with frames. Smashes made without a frame between them lose nothing to the drain.
 * Reaching zero, from filling or from burning, leads back to counting with the smash count
 * cleared, as does Reset.
 */
#include <gtest/gtest.h>

#include "ball/FireBallProc.h"
#include "fixtures/TraceCapture.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

struct FireBallProcTest : ::testing::Test {
    Scene scene;
    FireBallProc* fire = scene.CreateObject("Game")->Add<FireBallProc>();

    void Smash(int n) {
        for (int i = 0; i < n; ++i) fire->onKillBrick();
    }
    // One rendered frame of dt seconds; the meter drains in it.
    void Frame(float dt) { scene.Frame(dt, dt); }
    // Smashes until fire mode starts; returns how many it took (0 when it never did).
    int SmashUntilFire(int limit = 100) {
        for (int i = 1; i <= limit; ++i) {
            fire->onKillBrick();
            if (fire->m_fire) return i;
        }
        // Zero can't be a real count, so callers can assert a result above 0 to be sure that fire
        // started.
        return 0;
    }
};

}  // namespace

TEST_F(FireBallProcTest, CountsFiveSmashesThenStartsFillingWithADoubleStep) {
    struct Case {
        int smashes;
        float fill;
        bool filling;
    };
    // The sixth smash adds two steps of 0.05 and each later one adds a single step: the tenth
    // gives 0.1 + 4 * 0.05 = 0.3.
    const Case cases[] = {
        {1, 0, false}, {5, 0, false}, {6, 0.1f, true}, {7, 0.15f, true}, {10, 0.3f, true}};
    for (const Case& c : cases) {
        // The cases share one object, so each must start from an empty meter and a zero count.
        fire->Reset();
        Smash(c.smashes);
        SCOPED_TRACE(c.smashes);
        EXPECT_EQ(fire->m_numKills, c.smashes);
        EXPECT_NEAR(fire->m_fireFill, c.fill, 1e-5f);
        EXPECT_EQ(fire->m_accFire, c.filling);
        EXPECT_FALSE(fire->m_fire);
    }
}

TEST_F(FireBallProcTest, TheSmashThatFillsTheMeterIgnitesAtExactlyOne) {
    int n = SmashUntilFire();
    // 0.1 from the sixth smash, then 0.05 a smash: full on the 24th (25th with float sums).
    EXPECT_GE(n, 24);
    EXPECT_LE(n, 25);
    // Compared exactly, because whatever the last step adds beyond full has to be cut off.
    EXPECT_EQ(fire->m_fireFill, 1.0f);
    EXPECT_FALSE(fire->m_accFire);
    EXPECT_TRUE(fire->IsFire());
}

TEST_F(FireBallProcTest, FillingDrainsBackToCountingWithTheCountCleared) {
    Smash(6);
    Frame(0.2f);  // 0.1 - 0.3 * 0.2
    EXPECT_NEAR(fire->GetFill(), 0.04f, 1e-5f);
    EXPECT_TRUE(fire->IsAccFire());
    // This frame would take 0.06 from the 0.04 left, so the meter is held at zero and the filling
    // ends.
    Frame(0.2f);
    EXPECT_EQ(fire->GetFill(), 0.0f);
    EXPECT_FALSE(fire->IsAccFire());
    EXPECT_EQ(fire->m_numKills, 0);
    Smash(5);
    EXPECT_FALSE(fire->IsAccFire()) << "six new smashes are needed to start again";
    Smash(1);
    EXPECT_TRUE(fire->IsAccFire());
}

TEST_F(FireBallProcTest, FireBurnsTwoSecondsAndSmashesDoNotLengthenIt) {
    ASSERT_GT(SmashUntilFire(), 0);
    // Seven frames make 1.75 s; at half a meter a second 1 - 0.875 = 0.125 is left, which the
    // frame after the loop uses up.
    for (int i = 0; i < 7; ++i) {
        Frame(0.25f);
        Smash(3);  // counted, but they add nothing to the meter
    }
    EXPECT_TRUE(fire->IsFire()) << "1.75 s into the burn";
    EXPECT_NEAR(fire->GetFill(), 0.125f, 1e-5f);
    Frame(0.25f);
    EXPECT_FALSE(fire->IsFire());
    EXPECT_EQ(fire->GetFill(), 0.0f);
    EXPECT_EQ(fire->m_numKills, 0);
}

TEST_F(FireBallProcTest, ALongFrameDrainsToZeroNeverBelow) {
    ASSERT_GT(SmashUntilFire(), 0);
    // Ten seconds would drain five full meters, so only a floor at zero gives the expected value.
    Frame(10.0f);
    EXPECT_EQ(fire->GetFill(), 0.0f);
    EXPECT_FALSE(fire->IsFire());
    Frame(1.0f);  // an empty meter stays put
    EXPECT_EQ(fire->GetFill(), 0.0f);
}

TEST_F(FireBallProcTest, ResetEmptiesEveryState) {
    // Eight smashes leave the meter filling; the second half of the test repeats the reset while
    // it burns.
    Smash(8);
    fire->Reset();
    EXPECT_EQ(fire->m_numKills, 0);
    EXPECT_EQ(fire->m_fireFill, 0.0f);
    EXPECT_FALSE(fire->m_accFire);
    ASSERT_GT(SmashUntilFire(), 0);
    fire->Reset();
    EXPECT_FALSE(fire->m_fire);
    EXPECT_EQ(fire->m_fireFill, 0.0f);
}

TEST_F(FireBallProcTest, TracesEachStateChangeOnce) {
    test::TraceCapture trace;
    Smash(6);
    Smash(2);
    // The meter is already filling, so these smashes add only the change to fire.
    ASSERT_GT(SmashUntilFire(), 0);
    Smash(2);
    // Outlasts the two-second burn, which brings the state back to counting; the two smashes
    // before it trace nothing.
    Frame(3.0f);
    Smash(6);
    fire->Reset();
    // Already counting, so a second reset must not add another event.
    fire->Reset();
    EXPECT_EQ(trace.Strings("fire", "state"),
              (std::vector<std::string>{"filling", "fire", "counting", "filling", "counting"}));
}

TEST_F(FireBallProcTest, RejectsTuningThatWouldStickTheMeter) {
    struct Case {
        const char* what;
        void (*set)(FireBallProc&);
    };
    const Case cases[] = {
        {"m_fillSpeed", [](FireBallProc& f) { f.m_fillSpeed = 0; }},
        {"m_unfillSpeed", [](FireBallProc& f) { f.m_unfillSpeed = -1; }},
        {"m_fireSpeed", [](FireBallProc& f) { f.m_fireSpeed = 0; }},
        {"m_killsToStart", [](FireBallProc& f) { f.m_killsToStart = -2; }},
    };
    EXPECT_EQ(fire->Validate(), "");
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one bad value from hiding behind another.
        FireBallProc copy(*fire);
        c.set(copy);
        EXPECT_NE(copy.Validate().find(c.what), std::string::npos) << c.what;
    }
}
