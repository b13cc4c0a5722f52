/*
 * Builds rings from a template in a small scene and checks where their segments sit, how walls and
 * colours are set, and what a smash, a swell and validation do. RingScene instantiates the
 * template under a core, which sits under a tower, and this fills the ring's m_parts. The tests
 * then call the Enemy directly and step the scene with Frame where an effect or a removal takes
 * time. Sounds are observed through the trace: g_sounds and the sink are global, so the test that
 * sets them has to clear them before its own list goes away.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Trace.h"
#include "drivers/headless/HeadlessAudio.h"
#include "platform/Audio.h"
#include "presentation/AudioController.h"
#include "tower/TowerFixture.h"

using namespace rf;
using namespace rf::test;

namespace {

// Degrees of the segment's position about the ring axis, from +z towards +x, in [0, 360).
float AngleOf(const SceneObject* seg) {
    Vec3 p = seg->localPosition();
    // With x given first, +z is 0 and +x is 90 degrees. atan2 ends at 180, so a segment on -x
    // comes out as -90 and is moved up to 270.
    float a = std::atan2(p.x, p.z) * kRad2Deg;
    return a < 0 ? a + 360 : a;
}

// Tower, core and ring are nested because a smash moves the segments from the ring to the core's
// parent, which therefore has to exist.
struct RingScene {
    Scene scene;
    SceneObject* core;
    SceneObject* ring;
    Enemy* enemy;
    explicit RingScene(int parts) {
        SceneObject* tmpl = MakeRingTemplate(scene, "Ring", parts);
        SceneObject* root = scene.CreateObject("Tower");
        core = scene.CreateObject("Core", root);
        ring = scene.Instantiate(tmpl, core);
        enemy = ring->Get<Enemy>();
    }
    // s is an index into m_parts and is not checked, so it must be below the number of segments.
    ColorRGBA ColourOf(size_t s) {
        return enemy->m_parts[s]->sceneObject()->Get<MeshRenderer>()->material()->color();
    }
};

// The trace sink is a plain function and cannot capture a test's list, so it finds it here. Null
// means nobody is recording.
std::vector<std::string>* g_sounds = nullptr;

void RecordSounds(const char* ev, const Json& f) {
    if (g_sounds && std::string(ev) == "sound") g_sounds->push_back(f["name"].get<std::string>());
}

}  // namespace

TEST(Enemy, SegmentsSitAtEqualAnglesAroundTheRing) {
    for (int parts : {1, 4, 5, 8, 10}) {
        RingScene r(parts);
        ASSERT_EQ(r.ring->childCount(), static_cast<size_t>(parts));
        ASSERT_EQ(r.enemy->m_parts.size(), static_cast<size_t>(parts));
        for (int k = 0; k < parts; ++k) {
            SceneObject* seg = r.enemy->m_parts[static_cast<size_t>(k)]->sceneObject();
            // m_parts and the ring's children run in the same order, which lets tests use one
            // index for both.
            EXPECT_EQ(seg, r.ring->child(static_cast<size_t>(k)));
            // Five parts stand 72 degrees apart, for instance, which puts segment 3 at 216.
            EXPECT_NEAR(AngleOf(seg), 360.0f / parts * k, 1e-3f)
                << parts << " parts, segment " << k;
            EXPECT_NEAR(seg->localPosition().y, 0, 1e-6f);
            // The copy is turned as well as moved: its forward points away from the axis.
            Vec3 fwd = seg->localRotation() * Vec3::forward();
            EXPECT_NEAR(std::atan2(fwd.x, fwd.z),
                        std::atan2(seg->localPosition().x, seg->localPosition().z), 1e-3f);
        }
    }
}

TEST(Enemy, ACopyOfABuiltRingOwnsItsSegments) {
    RingScene r(6);
    SceneObject* copy = r.scene.Instantiate(r.ring, r.core);
    auto* e = copy->Get<Enemy>();
    // The source already has its six segments. The copy must neither build six more on top nor
    // keep pointing at those of the source.
    ASSERT_EQ(copy->childCount(), 6u);
    ASSERT_EQ(e->m_parts.size(), 6u);
    for (size_t s = 0; s < 6; ++s) EXPECT_EQ(e->m_parts[s]->sceneObject(), copy->child(s));
}

TEST(Enemy, MaskMakesDarkWallsInTheWallColour) {
    RingScene r(8);
    ColorRGBA c1{1, 0.5f, 0, 1}, c2{0.1f, 0.1f, 0.1f, 1};
    // Both colours are set before SetWallLay, which paints the segments from them.
    r.enemy->m_c1 = c1;
    r.enemy->m_c2 = c2;
    // The mask has ten entries for eight segments, so the last two are ignored although they are
    // 1. Only entries 0 and 3 make walls; the 2 at index 4 does not.
    r.enemy->SetWallLay({1, 0, 0, 1, 2, 0, 0, 0, 1, 1});  // entries other than 1 are open
    for (size_t s = 0; s < 8; ++s) {
        bool dark = s == 0 || s == 3;
        EXPECT_EQ(r.enemy->m_parts[s]->isBoss, dark) << "segment " << s;
        // A dark wall is solid, while an open segment is a trigger that things can pass into.
        EXPECT_EQ(r.enemy->m_parts[s]->sceneObject()->Get<Collider>()->isTrigger, !dark);
        EXPECT_EQ(r.ColourOf(s), dark ? c2 : c1) << "segment " << s;
    }
}

TEST(Enemy, PlainRingTakesOneColourAndKeepsTheOther) {
    RingScene r(6);
    ColorRGBA c1{0.2f, 0.8f, 0.4f, 1}, c2{0, 0, 0, 1};
    r.enemy->SetWallColor(c1, c2);
    for (size_t s = 0; s < 6; ++s) {
        EXPECT_FALSE(r.enemy->m_parts[s]->isBoss);
        EXPECT_EQ(r.ColourOf(s), c1);
    }
    // The second colour is stored but paints nothing as long as the ring has no walls.
    EXPECT_EQ(r.enemy->m_c2, c2);
}

TEST(Enemy, SmashFlingsSegmentsOutwardsAndCleansUp) {
    RingScene r(4);  // segments at 0, 90, 180 and 270 degrees: x = 0, +, 0, -
    r.scene.Frame(0.02f, 0.02f);
    r.ring->SetLocalPosition({0, -1.4f, 0});
    // A Ref turns false once its object is destroyed, so the removal can be tested at the end,
    // where a plain pointer would dangle.
    std::vector<Ref<SceneObject>> segs;
    std::vector<Vec3> placed;
    // Segments and their world positions are collected before the smash, which empties the ring.
    for (auto& p : r.enemy->m_parts) {
        segs.push_back(p->sceneObject());
        placed.push_back(p->sceneObject()->position());
    }
    EXPECT_FALSE(r.enemy->IsDeath());
    r.enemy->EnemyDeath();
    EXPECT_TRUE(r.enemy->IsDeath());
    EXPECT_EQ(r.ring->childCount(), 0u);
    // The side a segment flies to depends on the sign of its x, so even a tiny rounding error
    // below 0 would send this one left.
    EXPECT_EQ(segs[0]->position().x, 0.0f) << "the template segment sits exactly on x = 0";
    for (size_t s = 0; s < 4; ++s) {
        SceneObject* seg = segs[s];
        // The side is read from the actual position: at 180 degrees x should be 0, but rounding
        // may leave a trace of either sign.
        float wantX = seg->position().x < 0 ? -8 : 8;  // x = 0 goes right
        // Under the core's parent the segments no longer turn with the core or disappear with the
        // ring.
        EXPECT_EQ(seg->parent(), r.core->parent()) << "segments leave the tower";
        EXPECT_NEAR(Distance(seg->position(), placed[s]), 0, 1e-5f) << "and keep their place";
        RigidBody* body = seg->Get<RigidBody>();
        EXPECT_EQ(body->constraints, kFreezeNone);
        Vec3 v = body->velocity();
        EXPECT_NEAR(v.x, wantX, 1e-4f) << "segment " << s;
        EXPECT_NEAR(v.y, 8, 1e-4f);
        EXPECT_NEAR(v.z, 8, 1e-4f);
        Vec3 w = body->angularVelocity();
        for (float a : {w.x, w.y, w.z}) {
            EXPECT_GE(a, -600);
            // The range is half open: -600 can be drawn, 600 cannot.
            EXPECT_LT(a, 600);
            EXPECT_EQ(a, std::floor(a)) << "whole numbers, drawn as integers";
        }
        EXPECT_FALSE(seg->Get<Collider>()->enabled());
    }
    Ref<SceneObject> ring = r.ring;
    // One frame ran before the smash, so the time since it is 0.90 s here, 1.10 s after the next
    // ten frames and 3.20 s after the last 105.
    for (int i = 0; i < 45; ++i) r.scene.Frame(0.02f, 0.02f);  // 0.92 s
    EXPECT_TRUE(ring);
    EXPECT_TRUE(r.enemy->IsDeath());
    for (int i = 0; i < 10; ++i) r.scene.Frame(0.02f, 0.02f);  // past 1 s
    EXPECT_FALSE(ring) << "the emptied ring goes after a second";
    EXPECT_TRUE(segs[0]);
    for (int i = 0; i < 105; ++i) r.scene.Frame(0.02f, 0.02f);  // past 3 s
    for (auto& s : segs) EXPECT_FALSE(s) << "segments go after three seconds";
}

TEST(Enemy, StrikesWithinTheSwellGiveOneSwellAndOneSound) {
    std::vector<std::string> sounds;
    g_sounds = &sounds;
    // From here on each "sound" event of the trace adds its name to the local list.
    Trace::SetSink(RecordSounds);
    RingScene r(8);
    r.scene.SetAudio(CreateHeadlessAudio());
    SceneObject* bank = r.scene.CreateObject("Audio");
    bank->Add<AudioController>();
    // The object's name is the name under which the sound is played and traced.
    SceneObject* hit = r.scene.CreateObject("ball_brick", bank);
    auto* src = hit->Add<AudioSource>();
    src->clip = std::make_shared<AudioClip>();
    src->clip->samples.resize(4410);  // 0.1 s
    AudioController::MuteSFX(false);
    // A starting scale other than 1 shows that the swell returns to the ring's own size.
    r.ring->SetLocalScale({1.05f, 1.05f, 1.05f});
    r.scene.Frame(0.02f, 0.02f);  // the bank collects its sources

    r.enemy->SetParticaleScale();
    for (int i = 0; i < 5; ++i) r.scene.Frame(0.02f, 0.02f);
    Vec3 mid = r.ring->localScale();
    EXPECT_GT(mid.x, 1.05f) << "the ring widens";
    EXPECT_FLOAT_EQ(mid.y, 1.05f) << "but keeps its height";
    r.enemy->SetParticaleScale();  // 0.1 s later: the swell is still running
    // With these 0.4 s the swell is over, and the second call has added neither a sound nor any
    // lasting width.
    for (int i = 0; i < 20; ++i) r.scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(sounds, std::vector<std::string>{"ball_brick"});
    EXPECT_NEAR(r.ring->localScale().x, 1.05f, 1e-5f) << "back to its size";
    r.enemy->SetParticaleScale();  // the queue is empty again
    // No frame has run since the call, so the sound is played by the call itself.
    EXPECT_EQ(sounds.size(), 2u);
    // The sink and the pointer outlive this test while the list does not, so both are reset.
    Trace::SetSink(nullptr);
    g_sounds = nullptr;
}

TEST(Enemy, NoSwellWithoutAnEffectQueue) {
    RingScene r(8);
    // The ParticleController holds the queue the swell runs in. Without it the call has to do
    // nothing, and the scale stays at 1.
    r.ring->RemoveComponent(r.ring->Get<ParticleController>());
    r.enemy->SetParticaleScale();
    r.scene.Frame(0.05f, 0.05f);
    EXPECT_EQ(r.ring->localScale(), Vec3::one());
}

TEST(Enemy, ValidateChecksTheRingTemplate) {
    Scene scene;
    struct Case {
        int parts;
        bool withSegment;
        const char* expect;  // empty: valid
    };
    // Part counts of 8 and 10 are accepted, 11 and 0 refused. The last case has a valid count, so
    // that the missing segment is what gets reported.
    const Case cases[] = {{8, true, ""},
                          {10, true, ""},
                          {11, true, "m_numParts"},
                          {0, true, "m_numParts"},
                          {4, false, "exactly one child"}};
    for (const Case& c : cases) {
        SceneObject* t;
        if (c.withSegment) {
            t = MakeRingTemplate(scene, "R", c.parts);
        } else {
            t = scene.CreateTemplate("R");
            // Set up by hand without a child, since MakeRingTemplate would supply the segment this
            // case must lack.
            t->Add<Enemy>()->m_numParts = c.parts;
        }
        // Validate runs on the template itself, before any ring is built, when the single child is
        // still the pattern for the segments.
        std::string msg = t->Get<Enemy>()->Validate();
        if (*c.expect == 0)
            EXPECT_EQ(msg, "") << c.parts;
        else
            EXPECT_NE(msg.find(c.expect), std::string::npos) << c.parts << ": " << msg;
    }
}
