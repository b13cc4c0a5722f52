/*
 * Hands trigger entries and solid contacts to ring segments and reads back the ring, the ball, the
 * counters and the traced events. An ordinary segment is a trigger that a driving ball smashes;
 * one made dark by SetBossEnemy is solid and ends the drive unless super mode is on. The order of
 * calls matters: PresseMove(true) starts the drive and zeroes DestroyCount, and that count then
 * decides whether a dark segment kills the ball or only stops it. Ink is checked by counting the
 * splats that become children of a segment.
 */
#include <gtest/gtest.h>

#include "AppliquelSystem/AppliqueInq.h"
#include "fixtures/GameFixture.h"
#include "fixtures/TraceCapture.h"
#include "platform/Render.h"

using namespace rf;
using rf::test::GameScene;
using rf::test::TraceCapture;

namespace {

struct EnemyCollisionTest : ::testing::Test {
    GameScene g;
    TraceCapture trace;
    // Members are initialised in declaration order, so g must stay above this line.
    PlayerMover* m = g.mover;
    SceneObject* splat = nullptr;  // the splat template

    // Gives the ball an ink source on its root (placed at its collider's centre).
    void AddInk() {
        splat = g.scene.CreateTemplate("Splat");
        m->sceneObject()->Add<AppliqueInq>()->m_prefInq = splat;
    }
    // Splats left on segment s of ring i.
    size_t Splats(size_t i, size_t s = 0) const {
        size_t n = 0;
        SceneObject* seg = g.Segment(i, s)->sceneObject();
        // The comparison adds 1 for each child with the template's name; children with other names
        // do not count.
        for (size_t k = 0; k < seg->childCount(); ++k) n += seg->child(k)->name == "Splat";
        return n;
    }
    int Smashes() const { return static_cast<int>(trace.Of("smash").size()); }
    // Index of a ring whose segment 0 is dark, after making it dark.
    size_t DarkRing(size_t i) {
        // The segment's collider turns from trigger to solid here, so tests reach it with Touch
        // instead of EnterTrigger.
        g.Segment(i, 0)->SetBossEnemy();
        return i;
    }
};

}  // namespace

TEST_F(EnemyCollisionTest, DrivingBallBreaksTheRingOnceAndLowersTheBounce) {
    m->PresseMove(true);
    float ringY = g.Ring(2)->sceneObject()->position().y;
    g.EnterTrigger(2, 1);
    EXPECT_TRUE(g.Ring(2)->IsDeath());
    // A later release glides the ball to 0.3 below this point, so the bounce moves down with each
    // ring broken.
    EXPECT_FLOAT_EQ(m->CurAtkPos.y, ringY);
    EXPECT_EQ(g.pc->DestroyCount, 1);
    EXPECT_EQ(g.gc->m_numKilled, 1);
    EXPECT_EQ(Smashes(), 1);
}

TEST_F(EnemyCollisionTest, ASmashDrivesOnWhereThePhysicsCheckedTheBallOnTheSameRing) {
    // The ball straddles an ordinary and a dark segment of ring 1: the physics step stops the
    // body on the solid one, and the smash switches the ring's colliders off before that
    // contact is delivered.
    DarkRing(1);
    m->PresseMove(true);
    // Stands in for the physics step halting the body. Without it the speed set by the press would
    // still be there, and the last check would pass even if the smash did nothing to the velocity.
    m->m_rigBody->SetVelocity(Vec3::zero());
    g.EnterTrigger(1, 1);
    ASSERT_TRUE(g.Ring(1)->IsDeath());
    EXPECT_FLOAT_EQ(m->m_rigBody->velocity().y, -m->m_velocity);
}

TEST_F(EnemyCollisionTest, TwoSegmentsEnteredInOneStepScoreOneRing) {
    m->PresseMove(true);
    EnemyCollision* a = g.Segment(0, 0);
    EnemyCollision* b = g.Segment(0, 1);
    // Both entries arrive with no frame between them, so the second finds its ring already broken
    // and must not score again.
    a->OnTriggerEnter(g.BallCollider());
    b->OnTriggerEnter(g.BallCollider());
    EXPECT_EQ(Smashes(), 1);
    EXPECT_EQ(g.pc->DestroyCount, 1);
}

TEST_F(EnemyCollisionTest, AHigherRingNeverRaisesTheBounceAgain) {
    m->CurAtkPos = {0, -3, 0};
    m->PresseMove(true);
    g.EnterTrigger(1);
    EXPECT_FLOAT_EQ(m->CurAtkPos.y, -3) << "the component-wise minimum keeps the lower point";
}

TEST_F(EnemyCollisionTest, AStoppedBallSlippingIntoATriggerOnlyLeavesInk) {
    AddInk();
    m->PresseMove(true);
    // Has to follow the press, which zeroes the count. With 1 here BossEnemyEnter stops the ball;
    // with 0 it would kill it.
    g.pc->DestroyCount = 1;
    m->BossEnemyEnter();
    ASSERT_TRUE(m->isStopped);
    g.EnterTrigger(1);
    EXPECT_FALSE(g.Ring(1)->IsDeath());
    EXPECT_EQ(Smashes(), 0);
    EXPECT_EQ(Splats(1), 1u);
}

TEST_F(EnemyCollisionTest, ABouncingBallTouchingADarkSegmentChangesNothing) {
    size_t r = DarkRing(0);
    // No press came first, so the ball is only bouncing and even a solid contact has no effect.
    g.Touch(r);
    EXPECT_FALSE(m->isKill);
    EXPECT_FALSE(m->isStopped);
    EXPECT_FALSE(g.Ring(r)->IsDeath());
    EXPECT_TRUE(trace.Of("sound").empty()) << "no swell, no sound";
}

TEST_F(EnemyCollisionTest, DarkSegmentOnAPressWithoutSmashKillsAndLeavesNoInk) {
    AddInk();
    size_t r = DarkRing(0);
    m->PresseMove(true);
    // The press left DestroyCount at 0 and no ring was broken since, so this contact kills at
    // once.
    g.Touch(r);
    EXPECT_TRUE(m->isKill);
    EXPECT_EQ(Splats(r), 0u);
    EXPECT_EQ(trace.Of("crash").size(), 1u);
    ASSERT_FALSE(trace.Of("sound").empty());
    EXPECT_EQ(trace.Of("sound")[0].at("name"), "ball_brick") << "the ring swells";
}

TEST_F(EnemyCollisionTest, DarkSegmentAfterASmashStopsAndLeavesInk) {
    AddInk();
    size_t r = DarkRing(1);
    m->PresseMove(true);
    // Breaking ring 0 raises DestroyCount to 1, which turns the next dark contact into a stop.
    g.EnterTrigger(0);
    g.Touch(r);
    EXPECT_TRUE(m->isStopped);
    EXPECT_FALSE(m->isKill);
    ASSERT_EQ(Splats(r), 1u);
    SceneObject* s = g.Segment(r, 0)->sceneObject()->child(0);
    float scale = s->localScale().x;
    EXPECT_GE(scale, 0.4f);
    EXPECT_LE(scale, 0.64f);
    // The collider's centre is given in the root's frame, so it is taken to world space before it
    // is compared with the splat.
    Vec3 inkAt =
        m->sceneObject()->TransformPoint(static_cast<SphereCollider*>(g.BallCollider())->center);
    EXPECT_NEAR(Distance(s->position(), inkAt), 0, 1e-4f)
        << "the splat goes where the ball is seen";
}

TEST_F(EnemyCollisionTest, SuperModeBreaksDarkRingsLikeOthers) {
    size_t r = DarkRing(0);
    g.pc->SetSuperStatus(true);
    m->PresseMove(true);
    // DestroyCount is still 0, so outside super mode this same contact would kill the ball.
    g.Touch(r);
    EXPECT_TRUE(g.Ring(r)->IsDeath());
    EXPECT_FALSE(m->isKill || m->isStopped);
    EXPECT_EQ(g.pc->DestroyCount, 1);
    EXPECT_EQ(Smashes(), 1);
}

TEST_F(EnemyCollisionTest, ABrokenRingsDarkSegmentChangesNothingAndTheDriveGoesOn) {
    size_t r = DarkRing(0);
    EnemyCollision* seg = g.Segment(r, 0);
    g.Ring(r)->EnemyDeath();
    m->PresseMove(true);
    // The physics step checked the ball on the solid segment before the smash switched it off.
    m->m_rigBody->SetVelocity(Vec3::zero());
    // Built by hand to play a contact found before the ring broke; gameObject tells the segment
    // that it was the ball that hit.
    Collision c;
    c.gameObject = m->sceneObject();
    seg->OnCollisionEnter(c);
    EXPECT_FALSE(m->isKill || m->isStopped);
    EXPECT_TRUE(m->isMove);
    EXPECT_FLOAT_EQ(m->m_rigBody->velocity().y, -m->m_velocity) << "the drive goes on";
}

TEST_F(EnemyCollisionTest, ADeadBallTouchesNothing) {
    size_t r = DarkRing(1);
    m->PresseMove(true);
    g.Touch(DarkRing(0));
    ASSERT_TRUE(m->isKill);
    // Drops the events of the death itself, so anything traced from here on comes from the two
    // later contacts.
    trace.events.clear();
    g.EnterTrigger(2);
    g.Touch(r);
    EXPECT_FALSE(g.Ring(2)->IsDeath());
    EXPECT_TRUE(trace.events.empty());
}

TEST_F(EnemyCollisionTest, NoInkWhileDriving) {
    AddInk();
    SceneObject* ink = g.scene.CreateObject("Ink", m->sceneObject());
    ink->Add<AppliqueInq>()->m_prefInq = splat;
    auto* inkCollider = ink->Add<SphereCollider>();
    m->PresseMove(true);
    // Called directly, since the contact has to come from the child's collider and not from the
    // ball's own.
    g.Segment(3, 0)->OnTriggerEnter(inkCollider);
    EXPECT_EQ(Splats(3), 0u);
    EXPECT_FALSE(g.Ring(3)->IsDeath()) << "the ink source has no PlayerMover of its own";
    // The same contact leaves a splat after the release, which shows that the drive alone held the
    // ink back before.
    m->PresseMove(false);
    g.Segment(3, 0)->OnTriggerEnter(inkCollider);
    EXPECT_EQ(Splats(3), 1u);
}

TEST_F(EnemyCollisionTest, SegmentsTurnDarkAndTakeTheirOwnColour) {
    EnemyCollision* seg = g.Segment(0, 2);
    Collider* col = seg->sceneObject()->Get<Collider>();
    ASSERT_TRUE(col->isTrigger);
    seg->SetBossEnemy();
    EXPECT_TRUE(seg->isBoss);
    EXPECT_FALSE(col->isTrigger);
    MeshRenderer* mine = seg->sceneObject()->Get<MeshRenderer>();
    MeshRenderer* other = g.Segment(0, 1)->sceneObject()->Get<MeshRenderer>();
    // Gives the neighbour a known colour first, so a material shared between segments would show
    // up as a changed neighbour.
    other->material()->SetColor(ColorRGBA::white());
    seg->SetColor({0.2f, 0.3f, 0.4f, 1});
    EXPECT_EQ(mine->material()->color(), (ColorRGBA{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(other->material()->color(), ColorRGBA::white());
    SceneObject* bare = g.scene.CreateObject("Bare");
    EXPECT_NE(bare->Add<EnemyCollision>()->Validate().find("Collider"), std::string::npos);
}
