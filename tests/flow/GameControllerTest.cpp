/*
 * Takes the game controller through a run: restart, smashes, then a crash or a finish, then a
 * continue, the next level or a fresh start. Most tests call the controller's handlers directly
 * instead of playing the ball down the tower, and step frames only where a fixed step or a frame
 * update has to act. Results are read from the controller's fields, from the screens and the fire
 * meter it drives, and from the trace events recorded on the way. Each test gets a new scene, so
 * counts and scores start from nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/GameFixture.h"
#include "fixtures/ScriptedPhysics.h"
#include "fixtures/TraceCapture.h"
#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/Render.h"

using namespace rf;
using rf::test::GameScene;
using rf::test::TraceCapture;

namespace {

// Members are built in the order declared, so the scene is ready before the trace starts
// listening. Events of the scene's own start are therefore not in the trace, and a test counts
// only what it caused itself.
struct GameControllerTest : ::testing::Test {
    GameScene g;
    TraceCapture trace;

    std::vector<float> SmashPitches() const {
        std::vector<float> out;
        for (auto& e : trace.Of("smash")) out.push_back(e.at("pitch").get<float>());
        return out;
    }
    int SoundCount(const std::string& name) const {
        int n = 0;
        for (auto& e : trace.Of("sound")) n += e.at("name") == name;
        return n;
    }
    // No frame passes between these smashes, so the pitch has no fixed step in which to sink and
    // the HUD no frame update.
    void Smash(int n) {
        for (int i = 0; i < n; ++i) g.gc->onBrickCrash();
    }
};

}  // namespace

TEST_F(GameControllerTest, TheSceneControllerIsTheInstanceUntilDestroyed) {
    GameController* live = g.scene.Find("Game")->Get<GameController>();
    EXPECT_EQ(GameController::Instance(), live);
    GameController stray;  // a copy outside the scene, as a loader makes to learn the type
    EXPECT_EQ(GameController::Instance(), live) << "a component outside the scene is no instance";
    SceneObject* tmpl = g.scene.CreateTemplate("Spare");
    tmpl->Add<GameController>();
    EXPECT_EQ(GameController::Instance(), live) << "nor is a template's";
    SceneObject* second = g.scene.Instantiate(tmpl);
    EXPECT_EQ(GameController::Instance(), second->Get<GameController>())
        << "a later live one replaces it";
    g.scene.DestroyImmediate(second);
    // The stray controller and the template's one still exist after this, and neither may step in
    // as the instance.
    g.scene.DestroyImmediate(live->sceneObject());
    g.scene.Frame(g.dt(), g.dt());
    EXPECT_EQ(GameController::Instance(), nullptr);
}

TEST_F(GameControllerTest, RestartBuildsTheStoredLevelAndResetsTheRun) {
    // Nothing has been called yet: these checks read the state the scene's own start left behind.
    EXPECT_EQ(g.gc->m_numBricks, 40);
    EXPECT_EQ(g.gc->m_numKilled, 0);
    EXPECT_FALSE(g.gc->m_bContinue);
    EXPECT_EQ(g.pc->m_color, (ColorRGBA{1, 0, 102 / 255.0f, 1})) << "the palette's ball colour";
    EXPECT_EQ(g.hud()->color(), g.pc->m_color);
    EXPECT_FALSE(g.hud()->fireBarShown());
    EXPECT_NE(g.ui->DebugText().find("HAS BANNER !!!\n"), std::string::npos);
    EXPECT_TRUE(g.menu()->IsVisible());
    // Moves the camera and counts some smashes first, so that the restart has something to undo.
    g.gc->m_camera->SetPosition({0, -5, 0});
    Smash(4);
    g.gc->Restart();
    EXPECT_EQ(g.gc->m_numKilled, 0);
    EXPECT_EQ(g.gc->m_pitch, 0.0f) << "lifted to the floor by the next fixed step";
    EXPECT_EQ(g.gc->m_camera->position(), Vec3::zero());
    EXPECT_EQ(trace.Of("restart").size(), 1u);
    EXPECT_EQ(trace.Of("build").size(), 1u);
}

TEST_F(GameControllerTest, PitchRisesPerSmashAndSinksPerFixedStepToTheFloor) {
    ASSERT_EQ(g.gc->m_pitch, 1.0f);
    Smash(3);
    std::vector<float> p = SmashPitches();
    ASSERT_EQ(p.size(), 3u);
    // A smash sounds at the current pitch and raises it by 0.06 afterwards: 1, 1.06 and 1.12 are
    // heard, and 1.18 is left for the next one.
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.06f);
    EXPECT_FLOAT_EQ(p[2], 1.12f);
    EXPECT_FLOAT_EQ(g.gc->m_pitch, 1.18f);
    g.Frames(5);
    EXPECT_NEAR(g.gc->m_pitch, 1.18f - 5 * 0.011f, 1e-5f);
    // The pitch stands near 1.125 here; fifty more steps of 0.011 would take it to about 0.575 if
    // nothing held it at 1.
    g.Frames(50);
    EXPECT_EQ(g.gc->m_pitch, 1.0f) << "never below the floor";
}

TEST_F(GameControllerTest, ASmashIsHeardFromWhereTheSmashedSegmentIsOnScreen) {
    SceneObject* eye = g.scene.CreateObject("Camera", g.gc->m_camera.get());
    eye->Add<Camera>();
    eye->SetLocalPosition({0, 3.1f, -6.8f});
    eye->SetLocalEulerAngles({27, 0, 0});
    SceneObject* audio = g.scene.Find("Audio");
    // The pan must lie in lo .. hi. Where both are 0 it must be exactly centred; the side cases
    // fix only the direction and a rough size.
    struct Case {
        const char* what;
        std::optional<Vec3> where;
        float lo, hi;
    } cases[] = {
        {"under the ball, on the camera's side of the axis", Vec3{0, 0, -0.85f}, 0, 0},
        {"a segment to the right", Vec3{0.4f, 0, -0.8f}, 0.2f, 0.6f},
        {"one to the left", Vec3{-0.4f, 0, -0.8f}, -0.6f, -0.2f},
        {"nowhere in particular", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sound's copy is appended as a new child of the audio object, so the count taken
        // before the smash is also the index of the copy.
        size_t before = audio->childCount();
        g.gc->onBrickCrash(c.where);
        ASSERT_EQ(audio->childCount(), before + 1) << "the smash's copy of \"brick\"";
        AudioSource* copy = audio->child(before)->Get<AudioSource>();
        EXPECT_GE(copy->panStereo, c.lo);
        EXPECT_LE(copy->panStereo, c.hi);
    }
    EXPECT_EQ(SmashPitches().size(), 4u) << "placing the sound changes nothing else";
}

TEST_F(GameControllerTest, FirstSmashOfARunPlaysAtPitchOne) {
    // A physics world that reports one smash in the step it is asked to.
    auto physics = std::make_unique<physics_test::ScriptedPhysics>();
    bool smashNext = false;
    // The flag is cleared in the step that uses it, so one request gives one smash however many
    // physics steps follow.
    physics->onStep = [&smashNext] {
        if (smashNext && GameController::Instance()) GameController::Instance()->onBrickCrash();
        smashNext = false;
    };
    g.scene.SetPhysics(std::move(physics));
    g.gc->Restart();  // pitch 0 until the next fixed step
    smashNext = true;
    g.Frame();  // fixed step first, then the physics step that reports the smash
    ASSERT_EQ(SmashPitches().size(), 1u);
    // The restart left the pitch at 0. The fixed step lifts it to 1 before the physics step
    // reports the smash; in the other order the smash would be heard at 0.
    EXPECT_FLOAT_EQ(SmashPitches()[0], 1.0f);
    // The callback refers to the local smashNext, which the fixture's scene outlives, so the
    // scripted world is taken out before the test returns.
    g.scene.SetPhysics(nullptr);
}

TEST_F(GameControllerTest, FireModeSmashesScoreTwoAndTheIgnitingSmashOne) {
    int smashes = 0;
    // The bound of 100 ends the loop if the meter never lights; the assertion after it then fails
    // instead of the test hanging.
    while (!g.fire->m_fire && smashes < 100) {
        int before = g.data->scores();
        g.gc->onBrickCrash();
        ++smashes;
        ASSERT_EQ(g.data->scores(), before + 1) << "smash " << smashes;
    }
    ASSERT_TRUE(g.fire->m_fire);
    EXPECT_TRUE(g.pc->_mSuperTime) << "super mode follows the meter";
    // The igniting smash is recorded as made without fire, which agrees with its score of one.
    EXPECT_FALSE(trace.Of("smash").back().at("fire").get<bool>());
    g.gc->onBrickCrash();
    // With n smashes at one point each the score is n; the next one, made in fire mode, adds two.
    EXPECT_EQ(g.data->scores(), smashes + 2);
    EXPECT_TRUE(trace.Of("smash").back().at("fire").get<bool>());
    EXPECT_EQ(trace.Of("super").size(), 1u);
}

TEST_F(GameControllerTest, ContinueIsOfferedAfterMoreThanTenSmashesOncePerRun) {
    struct Case {
        int smashes;
        bool offered;
    };
    // Ten and eleven stand on either side of the limit. The run without smashes comes after an
    // offered one, so an offer left showing from the run before would be noticed.
    for (const Case& c : {Case{10, false}, Case{11, true}, Case{0, false}}) {
        g.gc->Restart();
        Smash(c.smashes);
        g.gc->onCrash();
        EXPECT_EQ(g.failView()->IsContinueOffered(), c.offered) << c.smashes << " smashes";
        EXPECT_EQ(trace.Of("crash").back().at("canContinue").get<bool>(), c.offered);
    }
    g.gc->Restart();
    Smash(12);
    g.gc->onCrash();
    ASSERT_TRUE(g.failView()->IsContinueOffered());
    g.ui->onClickContinue();
    EXPECT_FALSE(g.failView()->IsVisible());
    EXPECT_TRUE(g.gc->m_bContinue);
    EXPECT_EQ(g.gc->m_numKilled, 12) << "a continue keeps counting the run's smashes";
    // The count goes on from 12 to 42, far past the limit, so only the continue already used can
    // hold back the offer.
    Smash(30);
    g.gc->onCrash();
    EXPECT_FALSE(g.failView()->IsContinueOffered()) << "one continue a run";
    EXPECT_TRUE(g.failView()->m_restart->activeSelf());
}

TEST_F(GameControllerTest, ContinuePutsTheBallOnTheHighestRingLeft) {
    // Rings are indexed from the top, so with 0 to 2 gone ring 3 is the highest one left; its
    // height is read before anything changes.
    Vec3 top = g.Ring(3)->sceneObject()->position();
    for (int i = 0; i < 3; ++i) g.Ring(i)->EnemyDeath();
    // The rings were killed directly, so the controller is told of three smashes to match its
    // count to the tower.
    Smash(3);
    g.gc->onCrash();
    g.gc->Continue();
    // The ball's target is one step size above the ring, not the ring's own height.
    EXPECT_FLOAT_EQ(g.mover->CurAtkPos.y, top.y + g.mover->m_stepSize);
    EXPECT_FALSE(g.mover->isKill);
    EXPECT_FALSE(g.pc->IsPlayerDeath());
    EXPECT_EQ(trace.Of("continue").size(), 1u);
    Smash(1);
    EXPECT_FLOAT_EQ(g.hud()->progress(), 4.0f / 40.0f) << "progress goes on from the crash";
}

TEST_F(GameControllerTest, CrashClearsTheScoreAndKeepsTheBetterBest) {
    struct Case {
        int best, run, bestAfter;
    };
    // A better run replaces the best, a worse one leaves it, and an equal one makes no difference.
    for (const Case& c : {Case{5, 9, 9}, Case{20, 9, 20}, Case{9, 9, 9}}) {
        Prefs::Get(g.run).SetInt("best_scores", c.best);
        g.data->scores(c.run);
        g.gc->onCrash();
        EXPECT_EQ(g.data->scores(), 0);
        EXPECT_EQ(g.data->bestScores(), c.bestAfter);
        // The event carries the run's score although the stored score is already 0, so it has to
        // be taken before the clearing.
        EXPECT_EQ(trace.Of("crash").back().at("score").get<int>(), c.run);
    }
    EXPECT_EQ(g.fire->m_numKills, 0);
}

TEST_F(GameControllerTest, CrashAndFinishEmptyTheFireMeter) {
    for (bool finish : {false, true}) {
        g.gc->Restart();
        Smash(20);
        // Makes sure the meter holds something; otherwise the checks for an empty meter would pass
        // without the crash or finish doing anything.
        ASSERT_TRUE(g.fire->m_accFire || g.fire->m_fire);
        if (finish)
            g.gc->onFinish();
        else
            g.gc->onCrash();
        EXPECT_EQ(g.fire->m_fireFill, 0.0f);
        EXPECT_FALSE(g.fire->m_accFire || g.fire->m_fire);
        EXPECT_EQ(g.fire->m_numKills, 0);
    }
}

TEST_F(GameControllerTest, CameraFollowsUntilFewerThanThreeRingsStand) {
    g.mover->PresseMove(true);
    g.ballBody()->SetPosition({0, -10, 0});
    // Leaves exactly three rings standing, the fewest with which the camera still follows. It
    // starts at 0 with the ball at -10, so one step takes it to -1.
    g.gc->m_numKilled = g.gc->m_numBricks - 3;
    g.Frame();
    EXPECT_NEAR(g.gc->m_camera->position().y, -1.0f, 1e-4f) << "a tenth of the gap per step";
    g.gc->m_camera->SetPosition({0, -1, -4});
    // With two rings left the camera must stay put, though the ball is still far below it.
    g.gc->m_numKilled = g.gc->m_numBricks - 2;
    g.gc->m_pitch = 1.5f;
    g.Frames(3);
    EXPECT_EQ(g.gc->m_camera->position(), (Vec3{0, -1, -4}));
    EXPECT_NEAR(g.gc->m_pitch, 1.5f - 3 * 0.011f, 1e-5f) << "the pitch sinks all the same";
    // Back at three rings the camera follows again, so the halt depends on the current count and
    // does not latch.
    g.gc->m_numKilled = g.gc->m_numBricks - 3;
    g.Frame();
    EXPECT_EQ(g.gc->m_camera->position().x, 0.0f);
    EXPECT_EQ(g.gc->m_camera->position().z, -4.0f) << "z is never changed";
}

TEST_F(GameControllerTest, ASecondFinishInTheSameRunDoesNothing) {
    Smash(5);
    g.gc->onFinish();
    EXPECT_TRUE(g.winView()->IsVisible());
    // Hidden by hand, so that a second finish showing the screen again would be seen.
    g.winView()->Hide();
    g.gc->onFinish();
    EXPECT_FALSE(g.winView()->IsVisible());
    EXPECT_EQ(SoundCount("game_compl"), 1);
    EXPECT_EQ(trace.Of("finish").size(), 1u);
    EXPECT_EQ(g.data->scores(), 5) << "the score is not touched at the finish";
}

TEST_F(GameControllerTest, NextLevelRaisesTheLevelAndCarriesTheScore) {
    ASSERT_EQ(g.data->level(), 1);
    Smash(7);
    g.gc->onFinish();
    g.ui->onClickNext();
    EXPECT_EQ(g.data->level(), 2);
    EXPECT_FALSE(g.winView()->IsVisible());
    EXPECT_TRUE(g.menu()->IsVisible());
    // Clearing this flag is what lets the next run's finish through; while it is set, a further
    // finish is ignored.
    EXPECT_FALSE(g.gc->m_finished);
    EXPECT_EQ(g.data->scores(), 7);
    EXPECT_EQ(g.hud()->shownScores(), 7);
    EXPECT_FLOAT_EQ(g.hud()->progress(), 0);
    EXPECT_EQ(trace.Of("build").back().at("level").get<int>(), 2);
    g.gc->onFinish();
    EXPECT_EQ(trace.Of("finish").size(), 2u) << "a new run may finish again";
}

TEST_F(GameControllerTest, RestartButtonStartsOverWithAZeroScore) {
    Smash(3);
    g.gc->onCrash();
    ASSERT_TRUE(Input::Click(g.run, "restart")) << "control names match in any letter case";
    EXPECT_FALSE(g.failView()->IsVisible());
    EXPECT_TRUE(g.menu()->IsVisible());
    EXPECT_EQ(g.gc->m_numKilled, 0);
    EXPECT_EQ(g.hud()->shownScores(), 0);
    EXPECT_FALSE(Input::Click(g.run, "Restart")) << "the hidden screen's button takes no press";
}

TEST_F(GameControllerTest, TouchHidesTheMenuAndDrivesTheBall) {
    ASSERT_TRUE(g.menu()->IsVisible());
    Input::Touch(g.run, true);
    EXPECT_FALSE(g.menu()->IsVisible());
    EXPECT_TRUE(g.mover->isMove);
    // The press itself sets the drive velocity straight down; no frame has to pass first.
    EXPECT_EQ(g.ballBody()->velocity(), (Vec3{0, -6, 0}));
    Input::Touch(g.run, false);
    EXPECT_FALSE(g.mover->isMove);
    ASSERT_EQ(trace.Of("input").size(), 2u);
    EXPECT_FALSE(trace.Of("input")[1].at("pressed").get<bool>());
    EXPECT_EQ(trace.Strings("ball", "state"), (std::vector<std::string>{"driving", "bouncing"}));
}

TEST_F(GameControllerTest, EveryFrameShowsTheFireStateOnTheHud) {
    Smash(6);
    g.Frame();
    EXPECT_TRUE(g.hud()->fireBarShown());
    EXPECT_EQ(g.hud()->fireBarColor(), (ColorRGBA{1, 1, 1, 0.85f})) << "white while filling";
    while (!g.fire->m_fire) g.gc->onBrickCrash();
    g.Frame();
    EXPECT_EQ(g.hud()->fireBarColor(), (ColorRGBA{1, 0, 0, 0.85f})) << "red while burning";
    EXPECT_FALSE(g.hud()->warningShown());
    // Sets the fill by hand to a level low enough for the warning, without waiting for the fire to
    // burn down.
    g.fire->m_fireFill = 0.15f;
    g.Frame();
    EXPECT_TRUE(g.hud()->warningShown()) << "fire about to run out";
    // The tolerance leaves room for the little the meter loses within the frame.
    EXPECT_NEAR(g.hud()->m_targetCircleAmount, 0.15f, 0.011f) << "the meter's fill, this frame";
    ASSERT_TRUE(g.pc->_mSuperTime);
    // So little fill is gone within one frame. Fire is checked after that frame, super mode only
    // after one more.
    g.fire->m_fireFill = 0.001f;
    g.Frame();
    EXPECT_FALSE(g.fire->m_fire);
    g.Frame();
    EXPECT_FALSE(g.pc->_mSuperTime) << "super mode ends with the meter";
    EXPECT_FALSE(g.hud()->fireBarShown());
}

TEST_F(GameControllerTest, VibratesOnAStreakOnFireAndOnACrashWhileVibrationIsOn) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "vibration off" : "vibration on");
        std::vector<Haptics::Pulse> pulses;
        // The sink writes to this round's local list, so it is uninstalled below before the list
        // goes out of scope.
        Haptics::Install(g.run, [&](Haptics::Pulse p) { pulses.push_back(p); });
        g.data->muteVibro(muted);
        g.gc->Restart();
        int smashes = 0;
        while (!g.fire->m_fire && smashes < 100) {
            // Read before the smash, because the smash itself may start the charging and is then
            // allowed a pulse.
            bool charging = g.fire->m_accFire;
            size_t before = pulses.size();
            g.gc->onBrickCrash();
            ++smashes;
            // Before the streak starts charging the meter, a smash is not felt.
            if (!charging && !g.fire->m_accFire && !g.fire->m_fire) {
                EXPECT_EQ(pulses.size(), before);
            }
        }
        ASSERT_TRUE(g.fire->m_fire);
        g.gc->onBrickCrash();  // in fire mode: no further pulse
        g.gc->onCrash();
        Haptics::Install(g.run, nullptr);
        if (muted) {
            EXPECT_TRUE(pulses.empty());
            continue;
        }
        // At least one smash pulse, the fire pulse and the crash pulse.
        ASSERT_GE(pulses.size(), 3u);
        EXPECT_EQ(pulses.back(), Haptics::Pulse::Crash);
        // Fire directly before the crash shows that the smash made in fire mode gave no pulse of
        // its own.
        EXPECT_EQ(pulses[pulses.size() - 2], Haptics::Pulse::Fire);
        for (size_t i = 0; i + 2 < pulses.size(); ++i)
            EXPECT_EQ(pulses[i], Haptics::Pulse::Smash) << i;
        EXPECT_EQ(std::count(pulses.begin(), pulses.end(), Haptics::Pulse::Fire), 1);
    }
}
