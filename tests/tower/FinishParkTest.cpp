/*
 * Drives a FinishPark platform with hand-made collisions and triggers and checks what a landing
 * sets off: the finish report, the burst copied onto the platform, the body's pulse with its
 * sound, and ink from stray balls. The fixture builds the platform from a template, then lets one
 * frame pass before the tests start. Trace events run through a global pointer into the fixture's
 * list, where the tests count them by name, while the game controller's m_finished flag shows
 * whether the finish arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AppliquelSystem/AppliqueInq.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "core/Trace.h"
#include "drivers/headless/HeadlessAudio.h"
#include "effects/EFFScale.h"
#include "flow/GameController.h"
#include "platform/Audio.h"
#include "presentation/AudioController.h"
#include "state/GlobalDataCenter.h"
#include "tower/TowerFixture.h"

using namespace rf;
using namespace rf::test;

namespace {

// Record is a free function and carries no state, so it reaches the running test's list through
// this pointer. It is null outside a test, and Record then drops the event.
std::vector<std::string>* g_events = nullptr;

void Record(const char* ev, const Json& f) {
    if (!g_events) return;
    std::string e = ev;
    // A sound carries its name, so "sound:ball_brick" can be counted apart from other sounds.
    // Events such as "finish" and "sound_stop" keep their bare name.
    if (e == "sound") e += ":" + f["name"].get<std::string>();
    g_events->push_back(e);
}

struct FinishScene : ::testing::Test {
    Scene scene;
    // Declared after scene because it takes the scene's services; members are destroyed in reverse
    // order, so the scope closes before the scene goes.
    GlobalDataCenter::RunScope open{scene.services()};
    std::vector<std::string> events;
    SceneObject* platform = nullptr;
    FinishPark* park = nullptr;
    SceneObject* body = nullptr;
    SceneObject* ball = nullptr;
    GameController* game = nullptr;

    void SetUp() override {
        g_events = &events;
        Trace::SetSink(Record);
        scene.SetAudio(CreateHeadlessAudio());
        AudioController::MuteSFX(false);
        SceneObject* bank = scene.CreateObject("Audio");
        bank->Add<AudioController>();
        for (const char* n : {"ball_brick", "game_compl", "fire_loop", "fire_start"}) {
            auto* src = scene.CreateObject(n, bank)->Add<AudioSource>();
            src->clip = std::make_shared<AudioClip>();
            src->clip->samples.resize(2205);
        }
        // A game controller that only takes the finish: not started, so it builds nothing.
        SceneObject* gameObj = scene.CreateObject("Game");
        gameObj->SetActive(false);
        game = gameObj->Add<GameController>();

        SceneObject* landed = scene.CreateTemplate("Landed");
        landed->SetActive(false);
        SceneObject* tmpl = scene.CreateTemplate("Finish");
        auto* p = tmpl->Add<FinishPark>();
        SceneObject* b = scene.CreateObject("Body", tmpl);
        b->Add<ParticleController>();
        // Both references are set on the template. The pulse test later looks for effects on the
        // copy's own Body, so Instantiate has to point m_coreObj at the child inside the copy,
        // while m_prefParts still refers to the Landed template outside it.
        p->m_prefParts = landed;
        p->m_coreObj = b;
        SceneObject* core = scene.CreateObject("Core");
        platform = scene.Instantiate(tmpl, core);
        park = platform->Get<FinishPark>();
        body = platform->FindChild("Body");

        ball = scene.CreateObject("Ball");
        ball->Add<RigidBody>();
        ball->Add<SphereCollider>();
        ball->Add<PlayerMover>();
        ball->Add<PlayerController>();
        scene.Frame(0.02f, 0.02f);  // the bank collects its sources
        // Drops whatever the setup traced, so the counts in the tests start from zero.
        events.clear();
    }
    void TearDown() override {
        // The event list dies with the fixture. A sink left in place, with the pointer still set,
        // would write into a destroyed vector during the next test.
        Trace::SetSink(nullptr);
        g_events = nullptr;
    }
    void Touch(SceneObject* who) {
        // The collision is filled in by hand and passed straight to the platform, so a landing
        // needs neither physics steps nor a falling ball.
        Collision c;
        c.gameObject = who;
        c.rigidbody = who->Get<RigidBody>();
        c.collider = who->Get<Collider>();
        park->OnCollisionEnter(c);
    }
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    // The copy of the burst keeps its template's name, so counting direct children called Landed
    // tells how many landings produced one.
    size_t LandedCopies() const {
        size_t n = 0;
        for (size_t i = 0; i < platform->childCount(); ++i)
            n += platform->child(i)->name == "Landed";
        return n;
    }
};

}  // namespace

TEST_F(FinishScene, RepeatedLandingsReportTheFinishOnce) {
    for (int i = 0; i < 3; ++i) {
        Touch(ball);
        // 40 frames of 0.02 s are 0.8 s, longer than the 0.51 s pulse. The body is free again at
        // the next touch, so a missing second sound comes from the once-only rule and not from a
        // busy body.
        for (int f = 0; f < 40; ++f) scene.Frame(0.02f, 0.02f);
    }
    EXPECT_TRUE(game->m_finished);
    EXPECT_EQ(Count("finish"), 1);
    ASSERT_EQ(LandedCopies(), 1u);
    SceneObject* shown = platform->FindChild("Landed");
    // The template was switched off in SetUp, so an active copy shows that the landing turned it
    // on.
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(shown->localPosition(), Vec3{});
    // The first landing clears the reference, so later landings have nothing left to copy.
    EXPECT_FALSE(park->m_prefParts);
    EXPECT_EQ(Count("sound:ball_brick"), 1) << "one pulse, one sound";
}

TEST_F(FinishScene, LandingPulsesTheBodyInWidthOnly) {
    body->SetLocalScale({2, 0.5f, 2});
    Touch(ball);
    auto* fx = body->Get<ParticleController>();
    ASSERT_EQ(fx->listEffects.size(), 4u);
    // Width at the start and end of each step: 2 grows by 1.2 to 2.4, falls to 0.92 of the start
    // (1.84), rises to 1.05 (2.1) and returns to 2. Each step starts where the one before it
    // ended, and height stays at 0.5.
    const float want[][2] = {{2, 2.4f}, {2.4f, 1.84f}, {1.84f, 2.1f}, {2.1f, 2}};
    for (size_t i = 0; i < 4; ++i) {
        auto* s = dynamic_cast<EFFScale*>(fx->listEffects[i].get());
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->_from.x, want[i][0], 1e-5f) << i;
        EXPECT_NEAR(s->_to.z, want[i][1], 1e-5f) << i;
        EXPECT_FLOAT_EQ(s->_to.y, 0.5f);
        EXPECT_FALSE(s->next);
    }
    for (int f = 0; f < 40; ++f) scene.Frame(0.02f, 0.02f);  // 0.8 s > 0.51 s
    EXPECT_FALSE(fx->HasEffects());
    EXPECT_NEAR(body->localScale().x, 2, 1e-5f);
}

TEST_F(FinishScene, LandingWhileTheBodyIsBusyGivesNoPulse) {
    // No frame runs before the touch, so this effect is still in the list when the ball lands. The
    // finish and the burst go ahead; the pulse and its sound are left out together, and the list
    // keeps its single entry.
    body->Get<ParticleController>()->AddEffect(std::make_unique<EFFScale>(1.0f, 1.0f, 5.0f, false));
    Touch(ball);
    EXPECT_TRUE(game->m_finished);
    EXPECT_EQ(LandedCopies(), 1u);
    EXPECT_EQ(Count("sound:ball_brick"), 0);
    EXPECT_EQ(body->Get<ParticleController>()->listEffects.size(), 1u);
}

TEST_F(FinishScene, OtherBodiesDoNotFinish) {
    // The debris has a rigid body but no PlayerController. The burst reference must survive its
    // touch, or the real landing would have nothing to show.
    SceneObject* debris = scene.CreateObject("Debris");
    debris->Add<RigidBody>();
    Touch(debris);
    EXPECT_FALSE(game->m_finished);
    EXPECT_TRUE(park->m_prefParts);
}

TEST_F(FinishScene, FireModeEndsInTheTrigger) {
    auto* pc = ball->Get<PlayerController>();
    pc->SetSuperStatus(true);
    // The ball's own collider enters the trigger without any collision, so fire mode has to end
    // here and not in the landing.
    park->OnTriggerEnter(ball->Get<Collider>());
    EXPECT_FALSE(pc->IsSuperTime());
    EXPECT_EQ(Count("sound_stop"), 1);
}

TEST_F(FinishScene, InkNeedsABallWithAMover) {
    SceneObject* splat = scene.CreateTemplate("Splat");
    struct Case {
        bool withMover;
        size_t splats;
    };
    // Both owners carry a PlayerController, so the mover is the sole difference between no splat
    // and one.
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        SceneObject* owner = scene.CreateObject("Owner");
        owner->Add<PlayerController>();
        if (c.withMover) owner->Add<PlayerMover>();
        SceneObject* ink = scene.CreateObject("Ink", owner);
        ink->Add<SphereCollider>();
        ink->Add<AppliqueInq>()->m_prefInq = splat;
        size_t before = platform->childCount();
        park->OnTriggerEnter(ink->Get<Collider>());
        EXPECT_EQ(platform->childCount() - before, c.splats) << "mover " << c.withMover;
        if (c.splats) {
            SceneObject* s = platform->child(platform->childCount() - 1);
            // The newest child is the splat. A quarter turn about x takes forward (0, 0, 1) to (0,
            // -1, 0), hence the -1 expected for y.
            Vec3 up = s->localRotation() * Vec3::forward();
            EXPECT_NEAR(up.y, -1, 1e-4f) << "tilted a quarter turn about x: lies flat";
        }
        // The owner goes with its ink, but a splat stays on the platform, which is why the child
        // count is taken afresh in each case.
        scene.DestroyImmediate(owner);
    }
}

TEST_F(FinishScene, TheBurstsChipsTakeTheLevelsColoursAsConfetti) {
    SceneObject* landed = park->m_prefParts;
    auto* soft = landed->Add<ParticleEmitter>();
    auto* chips = scene.CreateObject("Chips", landed)->Add<ParticleEmitter>();
    // Only this emitter is marked as shards; the one on the burst's root keeps the default. That
    // flag decides which of the two receives the level's colours.
    chips->shards = true;
    const std::vector<ColorRGBA> level = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    park->m_confettiColors = level;
    Touch(ball);
    SceneObject* shown = platform->FindChild("Landed");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->FindChild("Chips")->Get<ParticleEmitter>()->colors, level);
    EXPECT_TRUE(shown->Get<ParticleEmitter>()->colors.empty()) << "soft puffs keep their own";
    EXPECT_TRUE(chips->colors.empty()) << "the template is left as it was";
    (void)soft;
}
