// The real content and physics: a ball stopped on a dark segment and released at once, in the
// same frame, never smashes the ring it stopped on, wherever the spinning tower brings the
// ordinary segments next to the dark one.
#include <gtest/gtest.h>

#include "ball/PlayerMover.h"
#include "effects/ParticleController.h"
#include "flow/GameController.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"

using namespace rf;

namespace {

struct StopRelease : ::testing::Test {
    Scene scene;
    GameController* gc = nullptr;
    PlayerMover* mover = nullptr;
    bool releaseOnStop = false;

    void SetUp() override {
        Prefs::Install(Prefs::CreateMemoryStore());
        scene.SetPhysics(CreateBulletPhysics());
        scene.SetAudio(CreateHeadlessAudio());
        Content::LoadScene(scene, Resources::ContentDir() + "/scene.json");
        gc = GameController::Instance();
        ASSERT_NE(gc, nullptr);
        mover = gc->MPlayerMover;
        // The player's reaction: the finger lifts in the input phase of the frame whose
        // physics step stopped the ball.
        scene.inputHook = [this] {
            if (releaseOnStop && mover->isStopped) gc->onClick(false);
        };
        Frame();
    }
    void TearDown() override { Prefs::Install(nullptr); }
    void Frame() { scene.Frame(scene.fixedDeltaTime(), scene.fixedDeltaTime()); }
};

}  // namespace

TEST_F(StopRelease, AReleasedBallRestingOnTheHullTopSmashesNothingTheTowerTurnsUnderIt) {
    // Ring 1 is dark all round but for segment 0, which stands away from the ball as it comes
    // down; the ball smashes ring 0 on the way, so it stops on ring 1 instead of dying.
    SceneObject* ring = gc->MLevelController->m_objCore->child(1);
    Enemy* e = ring->Get<Enemy>();
    ASSERT_EQ(e->m_numParts, 8) << "level 1 has eight-segment rings";
    e->SetWallLay({0, 1, 1, 1, 1, 1, 1, 1});
    auto openUnderBall = [&](float degrees) {
        // The ball stands on the -z side of the axis; segment 0 points along the ring's +z.
        Quat core = ring->parent()->rotation();
        ring->SetLocalRotation(Conjugate(core) * AngleAxis(degrees * kDeg2Rad, Vec3::up()));
    };
    openUnderBall(0);  // segment 0 at +z, opposite the ball
    releaseOnStop = true;
    gc->onClick(true);
    for (int f = 0; f < 30 && mover->m_wallTime < 0; ++f) Frame();
    ASSERT_GE(mover->m_wallTime, 0) << "the ball stopped on ring 1";
    ASSERT_FALSE(mover->isKill);
    ASSERT_FALSE(e->IsDeath());
    ASSERT_FALSE(mover->m_pressed) << "and the finger lifted in the same frame";
    int killed = gc->m_numKilled;
    // Before the glide back to the bounce has moved it, the spin brings the open segment under
    // the ball, which still rests on the dark segments' top, level with the open one's trigger.
    openUnderBall(180);
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_FALSE(e->IsDeath()) << "the ring the ball stopped on";
    EXPECT_EQ(gc->m_numKilled, killed);
}
