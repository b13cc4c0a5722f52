/*
 * Follows the ball through bouncing, driving, stopped and dead, using PresseMove for the finger
 * and BossEnemyEnter for a dark segment. The bounce is computed from the time since m_jumpTime,
 * above a bottom at m_minPos, while a drive gives the body a velocity. A glide queued in the
 * ParticleController joins the two after a release, and the bounce waits for it to end. A stopped
 * ball dies once the press outlasts ProtectTime, so these tests depend on the exact number of
 * frames run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/EFFMoveRigidTo.h"
#include "effects/ParticleController.h"
#include "fixtures/GameFixture.h"
#include "fixtures/TraceCapture.h"

using namespace rf;
using rf::test::GameScene;
using rf::test::TraceCapture;

namespace {

struct PlayerMoverTest : ::testing::Test {
    GameScene g;
    TraceCapture trace;
    PlayerMover* m = g.mover;

    float now() const { return g.scene.time(); }
    ParticleController* fx() const { return m->m_fxProc; }
    // The glide queued on the ball, or null.
    EFFMoveRigidTo* Glide() const {
        // Only the front effect is looked at, and the check for effects keeps front() off an empty
        // list. An effect of another type also gives null.
        return fx()->HasEffects() ? dynamic_cast<EFFMoveRigidTo*>(fx()->listEffects.front().get())
                                  : nullptr;
    }
    // Drives down and hits a dark segment after smashing `smashed` rings on the press.
    void HitDarkAfter(int smashed) {
        m->PresseMove(true);
        // Must come after the press, which sets the count to 0, and before the hit, which reads
        // it.
        g.pc->DestroyCount = smashed;
        m->BossEnemyEnter();
    }
};

}  // namespace

TEST_F(PlayerMoverTest, InitPutsTheBounceBottomAtTheGivenHeight) {
    // Puts the ball into a drive and away from the start, so the checks show that Init resets it
    // all.
    m->PresseMove(true);
    g.ballBody()->SetPosition({0, -4, 0});
    m->Init({0, -2.8f, 0});
    EXPECT_FALSE(m->isMove || m->isStopped || m->m_pressed || m->isKill);
    // CurAtkPos lies 0.3 above the bounce bottom: -2.8 + 0.3 = -2.5.
    EXPECT_EQ(m->CurAtkPos, (Vec3{0, -2.5f, 0}));
    EXPECT_EQ(m->m_minPos, (Vec3{0, -2.8f, 0}));
    // Minus one marks that no press is being timed.
    EXPECT_EQ(m->m_moveTimeStart, -1.0f);
    EXPECT_EQ(m->m_jumpTime, now());
    // Init itself leaves the body at the origin; the next frame lifts or lowers it to the bounce.
    EXPECT_EQ(g.ballBody()->position(), Vec3::zero());
    EXPECT_EQ(g.ballBody()->velocity(), Vec3::zero());
    g.Frame();
    EXPECT_NEAR(g.ballBody()->position().y, -2.8f + 1.1f * std::fabs(std::sin(6 * g.dt())), 1e-4f)
        << "only the height follows the bounce";
}

TEST_F(PlayerMoverTest, PressDrivesDownAndReleaseGlidesBackToTheBounce) {
    // A leftover count from an earlier press, which the new press has to clear.
    g.pc->DestroyCount = 4;
    m->PresseMove(true);
    EXPECT_EQ(g.ballBody()->velocity(), (Vec3{0, -6, 0}));
    EXPECT_EQ(g.pc->DestroyCount, 0);
    EXPECT_EQ(m->m_moveTimeStart, now());
    m->CurAtkPos = {0, -1.4f, 0};
    float released = now();
    m->PresseMove(false);
    EXPECT_EQ(g.ballBody()->velocity(), Vec3::zero());
    EXPECT_EQ(m->m_moveTimeStart, -1.0f);
    ASSERT_NE(Glide(), nullptr);
    // The glide ends at the new bounce bottom, 0.3 below CurAtkPos: -1.4 - 0.3 = -1.7.
    EXPECT_FLOAT_EQ(Glide()->toPos.y, -1.7f);
    EXPECT_FLOAT_EQ(Glide()->effectTime, 0.1f);
    // The bounce starts its sine when the 0.1 s glide ends, so it begins at its lowest point,
    // where the glide leaves the ball.
    EXPECT_FLOAT_EQ(m->m_jumpTime, released + 0.1f);
    EXPECT_FLOAT_EQ(m->m_minPos.y, -1.7f);
    // The bounce can't go below its bottom of -1.7, so a body that stays at -2 shows that it is
    // not setting the height yet.
    g.ballBody()->SetPosition({0, -2, 0});
    g.Frame();
    EXPECT_FLOAT_EQ(g.ballBody()->position().y, -2) << "no bounce while the glide runs";
}

TEST_F(PlayerMoverTest, AGlideNeverStacksOnARunningOne) {
    m->PresseMove(true);
    m->PresseMove(false);
    // No frame has run, so the first glide is still queued when the second release comes.
    m->PresseMove(true);
    m->PresseMove(false);
    EXPECT_EQ(fx()->listEffects.size(), 1u);
}

TEST_F(PlayerMoverTest, BounceIsASineTrainWithSquashAndSpacedLandings) {
    // 60 frames a second for 2 s: contacts at 0, 0.524, 1.047 and 1.571 s after Init.
    g.scene.Frame(1, 1);  // the last landing sound is long past
    trace.events.clear();
    m->Init();
    float start = now();
    for (int i = 0; i < 120; ++i) g.scene.Frame(1 / 60.0f, 1 / 60.0f);
    float t = now() - start;
    // The squash runs at twice the rate of the sine, which makes one full cycle per bounce. At t =
    // 2 the height factor is about 0.537 and c about -0.136, so the ball is then narrower and
    // taller.
    float a = std::fabs(std::sin(6 * t)), c = 0.15f * std::sin(12 * t);
    EXPECT_NEAR(g.ballBody()->position().y, -0.3f + 0.3f + 1.1f * a, 1e-3f);
    Vec3 s = m->sceneObject()->localScale();
    EXPECT_NEAR(s.x, 1 + c, 1e-3f);
    EXPECT_NEAR(s.y, 1 - c, 1e-3f);
    EXPECT_NEAR(s.z, 1 + c, 1e-3f);
    int jumps = 0;
    for (auto& f : trace.Of("sound")) jumps += f.at("name") == "jump";
    EXPECT_EQ(jumps, 4);
}

TEST_F(PlayerMoverTest, ProtectTimeGrowsFromOneTenthToTwelveHundredths) {
    struct Case {
        float pressAge;  // < 0: no press
        float grace;
    };
    // The grace is a tenth of the press age, held between 0.1 and 0.12 s: an age of 1.1 gives
    // 0.11, while 0.5 and 3 meet the limits.
    const Case cases[] = {{-1, 0.1f},    {0.5f, 0.1f},  {1.0f, 0.1f},
                          {1.1f, 0.11f}, {1.2f, 0.12f}, {3, 0.12f}};
    // Moves the clock on so that the oldest press, 3 s ago, still has a positive start time; a
    // negative one would read as no press.
    g.scene.Frame(10, 10);
    for (const Case& c : cases) {
        m->m_moveTimeStart = c.pressAge < 0 ? -1 : now() - c.pressAge;
        EXPECT_NEAR(m->ProtectTime(), c.grace, 1e-4f) << "press age " << c.pressAge;
    }
}

TEST_F(PlayerMoverTest, DarkSegmentKillsAtOnceWithoutASmashOnThePress) {
    HitDarkAfter(0);
    EXPECT_TRUE(m->isKill);
    EXPECT_TRUE(m->isMove) << "a ball that died driving stays marked as driving";
    EXPECT_TRUE(g.pc->IsPlayerDeath());
    EXPECT_EQ(trace.Of("crash").size(), 1u);
    EXPECT_EQ(trace.Strings("ball", "state"), (std::vector<std::string>{"driving", "dead"}));
}

TEST_F(PlayerMoverTest, AfterASmashTheBallStopsAndAReleaseInTheGraceTimeSavesIt) {
    float jumpBefore;
    HitDarkAfter(1);
    EXPECT_TRUE(m->isStopped);
    EXPECT_FALSE(m->isMove);
    EXPECT_EQ(m->m_wallTime, now());
    ASSERT_NE(Glide(), nullptr);
    EXPECT_FLOAT_EQ(Glide()->effectTime, 0.02f);
    // Read after the stop, so the comparison covers the release alone.
    jumpBefore = m->m_jumpTime;
    g.Frames(4);  // 0.08 s
    EXPECT_FALSE(m->isKill);
    // The stop's own glide may still be queued, so the release is checked for adding none, not for
    // an empty queue.
    size_t effects = fx()->listEffects.size();
    m->PresseMove(false);
    EXPECT_FALSE(m->isStopped);
    EXPECT_FALSE(m->m_pressed);
    EXPECT_EQ(m->m_jumpTime, jumpBefore) << "the bounce resumes where it would have been";
    EXPECT_LE(fx()->listEffects.size(), effects) << "no glide is queued from a stop";
    // Runs 0.4 s, well past the grace, to show that no kill is still pending after the release.
    g.Frames(20);
    EXPECT_FALSE(m->isKill);
}

TEST_F(PlayerMoverTest, HoldingPastTheGraceTimeKills) {
    HitDarkAfter(2);
    // The kill needs strictly more than the grace of 0.1 s, so five frames of 0.02 s spare the
    // ball and the sixth, at 0.12 s, does not.
    g.Frames(5);  // 0.1 s: not yet more than the grace
    EXPECT_FALSE(m->isKill);
    g.Frame();
    EXPECT_TRUE(m->isKill);
    EXPECT_EQ(trace.Of("crash").size(), 1u);
}

TEST_F(PlayerMoverTest, ADeadBallStaysPutWhateverIsPressed) {
    HitDarkAfter(0);
    Vec3 at = g.ballBody()->position();
    Vec3 scale = m->sceneObject()->localScale();
    m->PresseMove(false);
    m->PresseMove(true);
    EXPECT_EQ(g.ballBody()->velocity(), Vec3::zero()) << "a dead ball is not driven again";
    g.Frames(10);
    // A further hit and a direct Death must both find the ball dead already and report no second
    // crash.
    m->BossEnemyEnter();
    m->Death();
    EXPECT_EQ(g.ballBody()->position(), at);
    EXPECT_EQ(m->sceneObject()->localScale(), scale);
    EXPECT_EQ(trace.Of("crash").size(), 1u) << "the crash is reported once";
}

TEST_F(PlayerMoverTest, WithTheFingerDownTheBounceIsFrozen) {
    g.scene.Frame(0.1f, 0.1f);
    Vec3 scale = m->sceneObject()->localScale();
    // With a scale of one, a frozen bounce could not be told from one that resets the scale.
    ASSERT_NE(scale, Vec3::one());
    m->PresseMove(true);
    g.Frames(3);
    EXPECT_EQ(m->sceneObject()->localScale(), scale);
}

TEST_F(PlayerMoverTest, PlayerPosIsTheLowestOfBounceTargetAndBody) {
    // Each axis has its minimum in a different source: x 0.5 from the body, y -2 and z -1 from
    // m_minPos. Mixing them proves that the minimum is taken per component.
    m->CurAtkPos = {1, -1, 3};
    m->m_minPos = {2, -2, -1};
    g.ballBody()->SetPosition({0.5f, 4, 0});
    EXPECT_EQ(m->PlayerPos(), (Vec3{0.5f, -2, -1}));
    g.ballBody()->SetPosition({0, -6, 0});
    EXPECT_EQ(m->PlayerPos().y, -6);
}

TEST_F(PlayerMoverTest, RejectsABallWithoutBodyOrEffectQueue) {
    EXPECT_EQ(m->Validate(), "");
    SceneObject* bare = g.scene.CreateObject("Bare");
    auto* lone = bare->Add<PlayerMover>();
    EXPECT_NE(lone->Validate().find("RigidBody"), std::string::npos);
    // With the body present the effect queue is still lacking, so the message has to move on to
    // it.
    bare->Add<RigidBody>();
    EXPECT_NE(lone->Validate().find("ParticleController"), std::string::npos);
}

TEST_F(PlayerMoverTest, OnlyTheDrivingBallsColliderMeetsTheSegmentLayers) {
    constexpr int kRings = 8;
    // Set before Init, which applies the mask to the ball's collider for the bouncing state.
    m->m_bounceIgnoreLayers = LayerMask{1u << kRings};
    Collider* ball = g.BallCollider();
    // Reads the collider anew at each call, so it follows every change of state below.
    auto ignoresRings = [&] { return ball->ignoreLayers.Contains(kRings); };
    m->Init();
    EXPECT_TRUE(ignoresRings()) << "bouncing";
    m->PresseMove(true);
    EXPECT_FALSE(ignoresRings()) << "driving";
    m->PresseMove(false);
    EXPECT_TRUE(ignoresRings()) << "released";
    HitDarkAfter(1);
    ASSERT_TRUE(m->isStopped);
    EXPECT_TRUE(ignoresRings()) << "stopped on a dark segment, the finger still down";
    m->PresseMove(false);
    EXPECT_TRUE(ignoresRings()) << "released on a dark segment";
    // isMove stays true after this death, so the mask can't be derived from that flag alone.
    HitDarkAfter(0);
    ASSERT_TRUE(m->isKill);
    EXPECT_TRUE(ignoresRings()) << "dead, though still marked as driving";
    EXPECT_FALSE(ball->ignoreLayers.Contains(kRings + 1)) << "other layers are left alone";
}
