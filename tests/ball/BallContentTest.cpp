// The ball's content agrees with the tower's: the bouncing ball stays out of the triggers of
// the ring below, the drive cannot skip a trigger and never brakes a falling ball, and the ink
// source reaches the segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AppliquelSystem/AppliqueInq.h"
#include "AppliquelSystem/Appliquel.h"
#include "ball/PlayerMover.h"
#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/EnemyModleController.h"
#include "tower/LevelController.h"

using namespace rf;

namespace {

// The bounce squashes the ball's root by up to this much (PlayerMover: 0.15 sin(12 t)).
constexpr float kSquash = 0.15f;
// Ring scales lie in 0.9 .. 1.1.
constexpr float kRingScaleMin = 0.9f, kRingScaleMax = 1.1f;

struct BallContentTest : ::testing::Test {
    Scene scene;
    GlobalDataCenter::RunScope open{scene.services()};
    GameController* gc = nullptr;
    PlayerMover* mover = nullptr;
    SphereCollider* ball = nullptr;
    SphereCollider* ink = nullptr;

    void SetUp() override {
        Content::LoadScene(scene, Resources::ContentDir(scene.services()) + "/scene.json");
        gc = GameController::Instance();
        ASSERT_NE(gc, nullptr);
        mover = gc->MPlayerMover;
        ball = mover->sceneObject()->Get<SphereCollider>();
        ASSERT_NE(ball, nullptr);
        for (size_t i = 0; i < mover->sceneObject()->childCount(); ++i) {
            SceneObject* c = mover->sceneObject()->child(i);
            if (c->Get<AppliqueInq>() && c->Get<SphereCollider>()) ink = c->Get<SphereCollider>();
        }
    }

    // Lowest point of a sphere of the ball's root at height 0 under a squash c, whose
    // collider radius grows with the largest scale component.
    static float Bottom(const SphereCollider* s, Vec3 offset, float c) {
        return (offset.y + s->center.y) * (1 - c) - s->radius * std::max(1 + c, 1 - c);
    }
    // The highest and lowest points of the segment triggers of every ring shape.
    void TriggerSpan(float& top, float& bottom) const {
        top = -1e9f;
        bottom = 1e9f;
        for (const Ref<SceneObject>& shape : EnemyModleController::Instance()->m_list) {
            auto* hull = shape->child(0)->Get<ConvexCollider>();
            ASSERT_NE(hull, nullptr) << shape->name;
            Quat tilt = shape->child(0)->localRotation();  // the segment's frame in the ring's
            for (Vec3 p : hull->points) {
                float y = (tilt * p).y;
                top = std::max(top, y);
                bottom = std::min(bottom, y);
            }
        }
    }
};

}  // namespace

TEST_F(BallContentTest, RootStaysOnTheAxisAndTheBallSitsOverTheSegments) {
    EXPECT_EQ(mover->sceneObject()->position().x, 0.0f);
    EXPECT_EQ(mover->sceneObject()->position().z, 0.0f);
    auto* body = mover->sceneObject()->Get<RigidBody>();
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->constraints & (kFreezePositionX | kFreezePositionZ),
              kFreezePositionX | kFreezePositionZ)
        << "contacts must not push the root off the axis";
    float reach = std::hypot(ball->center.x, ball->center.z);
    EXPECT_GT(reach - ball->radius, 0.45f) << "clear of the column and the segments' inner edge";
    EXPECT_LT(reach + ball->radius, 1.22f) << "inside the segments' outer edge";
}

TEST_F(BallContentTest, BouncingBallStaysOutOfTheRingBelow) {
    float top, bottom;
    TriggerSpan(top, bottom);
    ASSERT_LT(top, 0.0f);
    float offset = gc->MLevelController->m_offset;
    // After a smash the bounce bottom is m_stepSize under the smashed ring, that is this far
    // above the next ring's origin (negative: below it).
    float rootAboveNext = offset - mover->m_stepSize;
    float triggerTop = top * kRingScaleMin;  // the top is below the ring's origin
    for (float c : {-kSquash, 0.0f, kSquash}) {
        float clearance = rootAboveNext + Bottom(ball, {}, c) - triggerTop;
        EXPECT_GT(clearance, 0.01f) << "squash " << c;
    }
}

TEST_F(BallContentTest, TheDriveCannotStepOverATrigger) {
    float top, bottom;
    TriggerSpan(top, bottom);
    float thickness = (top - bottom) * kRingScaleMin;
    float stepTravel = mover->m_velocity * scene.fixedDeltaTime();
    EXPECT_LT(stepTravel, thickness + 2 * ball->radius);
}

TEST_F(BallContentTest, APressMidFallNeverSlowsTheBall) {
    // The bounce is 1.1 |sin(6 t)| above its bottom (PlayerMover): it falls fastest, 6.6 units
    // a second, as it lands. A drive slower than that would brake a ball pressed late in a fall.
    constexpr float kFastestFall = 1.1f * 6;
    EXPECT_GE(mover->m_velocity, kFastestFall);
}

TEST_F(BallContentTest, TheInkSourceTouchesTheSegmentsAtEveryLanding) {
    ASSERT_NE(ink, nullptr) << "the ball needs an ink source with its own trigger";
    EXPECT_TRUE(ink->isTrigger);
    EXPECT_EQ(ink->sceneObject()->Get<PlayerMover>(), nullptr) << "it must not smash rings";
    float top, bottom;
    TriggerSpan(top, bottom);
    Vec3 at = ink->sceneObject()->localPosition();
    float lowest = at.y + ink->center.y - ink->radius;
    float offset = gc->MLevelController->m_offset;
    // The bounce bottom at the start (level with the ring) and after a smash.
    for (float rootAboveRing : {0.0f, offset - mover->m_stepSize})
        EXPECT_LT(rootAboveRing + lowest, top * kRingScaleMax) << "root " << rootAboveRing;
}

TEST_F(BallContentTest, OutsideTheDriveTheBallPassesTheRingsButLandsOnTheFinishAndInksBoth) {
    int rings = EnemyModleController::Instance()->m_list.front()->child(0)->layer;
    for (const Ref<SceneObject>& shape : EnemyModleController::Instance()->m_list)
        EXPECT_EQ(shape->child(0)->layer, rings) << shape->name << ": segments share one layer";
    SceneObject* finish = gc->MLevelController->m_prefFinish;
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(mover->m_bounceIgnoreLayers.Contains(rings))
        << "the ball passes the segments unless driving";
    EXPECT_FALSE(mover->m_bounceIgnoreLayers.Contains(finish->layer))
        << "the bouncing ball lands on the finish";
    EXPECT_FALSE(mover->m_bounceIgnoreLayers.Contains(ink->sceneObject()->layer));
    EXPECT_EQ(ink->ignoreLayers.value, 0u) << "the ink source meets the segments in every state";
    SceneObject* splat = ink->sceneObject()->Get<AppliqueInq>()->m_prefInq;
    ASSERT_NE(splat, nullptr);
    auto* decal = splat->Get<Appliquel>();
    ASSERT_NE(decal, nullptr);
    EXPECT_TRUE(decal->LayerMask.Contains(rings));
    EXPECT_TRUE(decal->LayerMask.Contains(finish->layer));
}
