/*
 * Covers how the ball looks and sounds as it shatters, is made whole, changes colour and enters or
 * leaves super mode. SetSuperStatus, Death and Init all act on the trail, the flame and the core
 * sphere, so many tests call them in different orders to check that one does not undo another.
 * Death outranks super mode for what is shown, and Init clears both. Results are read from the
 * scene objects and from the traced sound and super events.
 */
#include <gtest/gtest.h>

#include "fixtures/GameFixture.h"
#include "fixtures/TraceCapture.h"
#include "platform/Render.h"

using namespace rf;
using rf::test::GameScene;
using rf::test::TraceCapture;

namespace {

struct PlayerControllerTest : ::testing::Test {
    GameScene g;
    TraceCapture trace;
    PlayerController* pc = g.pc;

    // Puff copies left under the ball's parent (the scene root).
    size_t Puffs() const {
        size_t n = 0;
        // A puff already marked as destroyed is left out even if it is still listed among the
        // roots.
        for (auto& r : g.scene.roots()) n += r->name == "Puff" && !r->IsDestroyed();
        return n;
    }
    std::vector<std::string> Sounds() const { return trace.Strings("sound", "name"); }
};

}  // namespace

TEST_F(PlayerControllerTest, DeathTwiceShattersOnceWithFourPuffs) {
    pc->SetBallColor({0.1f, 0.9f, 0.2f, 1});
    pc->Death();
    // Kept before the second call, so that a second shattering would show as a different object.
    SceneObject* parts = pc->m_ballParts;
    ASSERT_NE(parts, nullptr);
    pc->Death();
    EXPECT_EQ(pc->m_ballParts.get(), parts);
    // All four come from the first death; a repeated call adds none.
    EXPECT_EQ(Puffs(), 4u);
    EXPECT_TRUE(pc->IsPlayerDeath());
    EXPECT_FALSE(pc->m_coreSphere->activeSelf());
    EXPECT_FALSE(pc->m_trail->activeSelf());
    ASSERT_EQ(parts->childCount(), 3u);
    for (size_t i = 0; i < parts->childCount(); ++i) {
        SceneObject* piece = parts->child(i);
        Vec3 v = piece->Get<RigidBody>()->velocity();
        SCOPED_TRACE(piece->name);
        // Only the z speed is fixed. The other two components may lie anywhere in their ranges, so
        // the test checks bounds and not values.
        EXPECT_EQ(v.z, -1.0f);
        EXPECT_GE(v.y, 0.2f);
        EXPECT_LE(v.y, 0.6f);
        EXPECT_GE(v.x, -0.6f);
        EXPECT_LE(v.x, 0.6f);
        EXPECT_EQ(piece->Get<MeshRenderer>()->material()->color(), pc->m_color);
    }
}

TEST_F(PlayerControllerTest, InitMakesTheBallWholeAgain) {
    // Leaves super mode, a count and a shattered ball behind, so that Init has something to clear
    // in each.
    pc->SetSuperStatus(true);
    pc->DestroyCount = 3;
    pc->Death();
    pc->Init();
    EXPECT_FALSE(pc->IsPlayerDeath());
    EXPECT_TRUE(pc->m_coreSphere->activeSelf());
    EXPECT_TRUE(pc->m_trail->activeSelf());
    EXPECT_EQ(pc->DestroyCount, 0);
    EXPECT_FALSE(pc->IsSuperTime());
    // Gives the removal of the pieces a frame to take effect before they are counted.
    g.Frame();
    size_t pieces = 0;
    for (size_t i = 0; i < g.mover->sceneObject()->childCount(); ++i)
        pieces += g.mover->sceneObject()->child(i)->name == "Pieces";
    EXPECT_EQ(pieces, 0u) << "the shattered ball is removed";
}

TEST_F(PlayerControllerTest, SuperModeSwapsTrailForFireAndMakesTheColliderATrigger) {
    Collider* col = g.BallCollider();
    pc->SetSuperStatus(true);
    EXPECT_FALSE(pc->m_trail->activeSelf());
    EXPECT_TRUE(pc->m_partsFire->isEmitting());
    EXPECT_TRUE(pc->m_partsFireStart->isEmitting());
    EXPECT_TRUE(col->isTrigger);
    ASSERT_EQ(trace.Of("sound").size(), 2u);
    EXPECT_EQ(trace.Of("sound")[0].at("name"), "fire_start");
    EXPECT_EQ(trace.Of("sound")[1].at("name"), "fire_loop");
    // The loop starts 0.2 s late so that the start sound is heard first.
    EXPECT_FLOAT_EQ(trace.Of("sound")[1].at("delay").get<float>(), 0.2f);
    pc->SetSuperStatus(false);
    EXPECT_TRUE(pc->m_trail->activeSelf());
    EXPECT_FALSE(pc->m_partsFire->isEmitting());
    EXPECT_FALSE(col->isTrigger);
    ASSERT_EQ(trace.Of("sound_stop").size(), 1u);
    EXPECT_EQ(trace.Of("sound_stop")[0].at("name"), "fire_loop");
    std::vector<bool> on;
    for (auto& e : trace.Of("super")) on.push_back(e.at("on").get<bool>());
    EXPECT_EQ(on, (std::vector<bool>{true, false}));
}

TEST_F(PlayerControllerTest, LeavingSuperModeWhileShatteredKeepsTheTrailHidden) {
    pc->SetSuperStatus(true);
    pc->Death();
    // Leaving super mode normally shows the trail again, but here there is no whole ball for it to
    // follow.
    pc->SetSuperStatus(false);
    EXPECT_FALSE(pc->m_trail->activeSelf());
}

TEST_F(PlayerControllerTest, BallColourReachesBallPuffsAndTrail) {
    ColorRGBA c{0.3f, 0.6f, 0.9f, 1};
    pc->SetBallColor(c);
    EXPECT_EQ(pc->GetBallColor(), c);
    EXPECT_EQ(pc->m_coreSphere->Get<MeshRenderer>()->material()->color(), c);
    EXPECT_EQ(pc->m_particles->startColor, c);
    // The trail takes the ball's red, green and blue but has its own alpha of 0.8.
    EXPECT_EQ(pc->m_trail->Get<TrailRenderer>()->startColor, (ColorRGBA{0.3f, 0.6f, 0.9f, 0.8f}));
    pc->PlayParticles();
    // Stops the test if there is no puff; the loop below would otherwise check nothing and still
    // pass.
    ASSERT_EQ(Puffs(), 1u);
    for (auto& r : g.scene.roots()) {
        if (r->name == "Puff") {
            EXPECT_EQ(r->Get<ParticleEmitter>()->startColor, c);
        }
    }
}

TEST_F(PlayerControllerTest, APuffIsLeftBelowTheBallAndRemovedOnceItHasPlayed) {
    pc->PlayParticles();
    SceneObject* puff = nullptr;
    for (auto& r : g.scene.roots())
        if (r->name == "Puff") puff = r.get();
    ASSERT_NE(puff, nullptr);
    // No frame has run since the puff was made, so the sphere is still where it was at that
    // moment.
    Vec3 expect = pc->m_coreSphere->position() + Vec3{0, -0.1f, 0};
    EXPECT_NEAR(Distance(puff->position(), expect), 0, 1e-5f);
    EXPECT_TRUE(puff->Get<ParticleEmitter>()->isPlaying());
    // Two seconds are enough for the puff to finish playing and be removed.
    g.scene.Frame(2, 2);
    EXPECT_EQ(Puffs(), 0u);
}

TEST_F(PlayerControllerTest, RejectsAShatteredBallWhosePiecesCannotFly) {
    EXPECT_EQ(pc->Validate(), "");
    SceneObject* bad = g.scene.CreateTemplate("BadPieces");
    // The piece can be drawn but has no RigidBody, so Death could not give it a velocity; the
    // message has to name it.
    g.scene.CreateObject("Lump", bad)->Add<MeshRenderer>();
    PlayerController copy(*pc);
    copy.m_prefBallParts = bad;
    // Validate reads its object; give the copy one.
    SceneObject* holder = g.scene.CreateObject("Holder");
    auto* held = static_cast<PlayerController*>(holder->AddComponent(copy.Clone()));
    EXPECT_NE(held->Validate().find("Lump"), std::string::npos);
    // A missing template is a separate fault from a bad piece, and the message then names the
    // field.
    held->m_prefBallParts = nullptr;
    EXPECT_NE(held->Validate().find("m_prefBallParts"), std::string::npos);
}

TEST_F(PlayerControllerTest,
       TheFlameTrailBurnsWithSuperModeAndTheShatterThrowsChipsInTheBallsColour) {
    SceneObject* ball = pc->sceneObject();
    SceneObject* flame = g.scene.CreateObject("Flame", ball);
    flame->Add<TrailRenderer>();
    // Starts hidden, so only super mode can be what shows it.
    flame->SetActive(false);
    pc->m_flameTrail = flame;
    auto* chips = g.scene.CreateObject("Shatter", ball)->Add<ParticleEmitter>();
    chips->shards = true;
    pc->m_partsDeath = chips;

    pc->SetSuperStatus(true);
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_FALSE(pc->m_trail->activeSelf());
    pc->SetSuperStatus(false);
    EXPECT_FALSE(flame->activeSelf());

    pc->SetBallColor({0.1f, 0.9f, 0.2f, 1});
    // Back in super mode with the flame burning, so that the death below has a flame to put out.
    pc->SetSuperStatus(true);
    EXPECT_FALSE(chips->isEmitting());
    pc->Death();
    EXPECT_FALSE(flame->activeSelf()) << "no flame without a ball";
    EXPECT_TRUE(chips->isEmitting());
    EXPECT_EQ(chips->startColor, pc->m_color);
    pc->SetSuperStatus(true);  // the finish may still switch it on and off
    EXPECT_FALSE(flame->activeSelf());
    // Init also ends super mode, so the flame stays hidden although the ball is whole again.
    pc->Init();
    EXPECT_FALSE(flame->activeSelf());
}
