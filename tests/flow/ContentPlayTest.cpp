// Moments of play on the real content and physics: a ball stopped on a dark segment and
// released in the same frame smashes nothing the spinning tower brings under it, and a ball
// in fire mode reaching the finish smashes the last ring before the finish puts fire out.
#include <gtest/gtest.h>

#include "ball/FireBallProc.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "core/Trace.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/headless/HeadlessAudio.h"
#include "effects/ParticleController.h"
#include "fixtures/TraceCapture.h"
#include "flow/GameController.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/EnemyModleController.h"
#include "tower/LevelController.h"

using namespace rf;

namespace {

// The player's reaction: the finger lifts in the input phase of the frame whose physics step
// stopped the ball.
struct LiftOnStop : InputSource {
    bool on = false;
    void Poll(Scene&) override {
        GameController* gc = GameController::Instance();
        if (on && gc && gc->MPlayerMover->isStopped) gc->onClick(false);
    }
};

struct ContentPlay : ::testing::Test {
    LiftOnStop player;
    Scene scene;
    GlobalDataCenter::RunScope open{scene.services()};
    GameController* gc = nullptr;
    PlayerMover* mover = nullptr;

    void SetUp() override {
        scene.SetPhysics(CreateBulletPhysics());
        scene.SetAudio(CreateHeadlessAudio());
        Content::LoadScene(scene, Resources::ContentDir(scene.services()) + "/scene.json");
        gc = GameController::Instance();
        ASSERT_NE(gc, nullptr);
        mover = gc->MPlayerMover;
        scene.AddInputSource(&player);
        Frame();
    }
    void TearDown() override { scene.RemoveInputSource(&player); }
    void Frame() { scene.Frame(scene.fixedDeltaTime(), scene.fixedDeltaTime()); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

}  // namespace

TEST_F(ContentPlay, AReleasedBallRestingOnTheHullTopSmashesNothingTheTowerTurnsUnderIt) {
    // Ring 1 is dark all round but for segment 0, which stands away from the ball as it comes
    // down; the ball smashes ring 0 on the way, so it stops on ring 1 instead of dying.
    SceneObject* ring = gc->MLevelController->m_objCore->child(1);
    Enemy* e = ring->Get<Enemy>();
    // Whatever level 1's shape: every segment dark but segment 0.
    ASSERT_GE(e->m_numParts, 4);
    std::vector<int> walls(static_cast<size_t>(e->m_numParts), 1);
    walls[0] = 0;
    e->SetWallLay(walls);
    auto openUnderBall = [&](float degrees) {
        // The ball stands on the -z side of the axis; segment 0 points along the ring's +z.
        Quat core = ring->parent()->rotation();
        ring->SetLocalRotation(Conjugate(core) * AngleAxis(degrees * kDeg2Rad, Vec3::up()));
    };
    openUnderBall(0);  // segment 0 at +z, opposite the ball
    player.on = true;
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

TEST_F(ContentPlay, AWinInFireModeLightsTheFireNoMore) {
    // Three rings without dark segments over the finish (the top one alone would leave the
    // finish level with the second); the ball comes down on them from every height within
    // one physics step's travel, so every way its steps fall between the last ring's triggers
    // and the finish's trigger is tried.
    LevelController* tower = gc->MLevelController;
    EnemyConfig& level1 = tower->m_settings[0];
    level1.length = 3;
    level1.startEmpty = 1;
    level1.fillMain = level1.sectorFill = 0;
    float stepTravel = mover->m_velocity * scene.fixedDeltaTime();
    for (float start = 0; start < stepTravel; start += stepTravel / 12) {
        SCOPED_TRACE("start " + std::to_string(start));
        gc->Restart();
        Frame();
        ASSERT_EQ(gc->m_numBricks, 3);
        FireBallProc* fire = gc->m_fire;
        fire->m_fire = true;
        fire->m_fireFill = 1;
        gc->MPlayerController->SetSuperStatus(true);
        mover->m_rigBody->SetPosition({0, start, 0});
        test::TraceCapture trace;
        gc->onClick(true);
        for (int f = 0; f < 60 && !gc->m_finished; ++f) Frame();
        ASSERT_TRUE(gc->m_finished);
        EXPECT_EQ(gc->m_numKilled, 3);
        Frames(5);
        EXPECT_FALSE(gc->MPlayerController->_mSuperTime);
        for (const Json& e : trace.Of("super"))
            EXPECT_FALSE(e.at("on").get<bool>()) << "fire mode lit again";
        for (const std::string& name : trace.Strings("sound", "name"))
            EXPECT_TRUE(name != "fire_start" && name != "fire_loop") << name << " played again";
        gc->onClick(false);
    }
}

TEST_F(ContentPlay, TheDriveSmashesTheLastRingAStepBeforeItReachesTheFinishTrigger) {
    // The finish stands one spacing below the last ring. Its trigger puts fire mode out; a
    // smash after it would light the fire again.
    LevelController* tower = gc->MLevelController;
    float ringTriggerTop = 1e9f;
    for (const Ref<SceneObject>& shape : EnemyModleController::Instance()->m_list) {
        Quat tilt = shape->child(0)->localRotation();
        float top = -1e9f;
        for (Vec3 p : shape->child(0)->Get<ConvexCollider>()->points)
            top = std::max(top, (tilt * p).y);
        // Ring scales lie in 0.9 .. 1.1 about the ring's top.
        ringTriggerTop =
            std::min({ringTriggerTop, top * 0.9f + tower->m_offset, top * 1.1f + tower->m_offset});
    }
    float finishTriggerTop = -1e9f;
    std::vector<BoxCollider*> boxes;
    tower->m_prefFinish->GetAllInChildren(boxes, true);
    for (BoxCollider* box : boxes)
        if (box->isTrigger)
            finishTriggerTop = std::max(finishTriggerTop, box->center.y + box->size.y / 2);
    ASSERT_GT(finishTriggerTop, -1e9f) << "the finish has a trigger";
    float stepTravel = mover->m_velocity * scene.fixedDeltaTime();
    EXPECT_GT(ringTriggerTop - finishTriggerTop, stepTravel + 0.001f)
        << "ring trigger top " << ringTriggerTop << ", finish trigger top " << finishTriggerTop;
}
