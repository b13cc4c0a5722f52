/*
 * Drives ink splats from placement to destruction by advancing a scene clock by hand. Place
 * instantiates a template under a platform, Build colours the copy and projects it onto that
 * platform, and Step or Frame ages it. Tests then read the renderer's material, the decal's mesh,
 * or a Ref that turns false once its splat is destroyed. Lifetimes come from the scene's random
 * generator, so the fixture seeds it before creating anything.
 */
#include <gtest/gtest.h>

#include "AppliquelSystem/AppliqueInq.h"
#include "AppliquelSystem/AppliqueInqDot.h"
#include "DecalFixture.h"
#include "core/Random.h"
#include "core/Trace.h"

using namespace rf;
using namespace rf::test;

namespace {

// Collect receives no context argument, so a test passes its own list through this pointer; while
// it is null, events are dropped.
std::vector<std::pair<std::string, Json>>* g_trace = nullptr;
void Collect(const char* ev, const Json& fields) {
    if (g_trace) g_trace->emplace_back(ev, fields);
}

// A platform with a floor on top and a splat template, placed the way a bounce places it.
struct SplatScene : DecalScene {
    SceneObject* platform = nullptr;
    SceneObject* splatTemplate = nullptr;

    void SetUp() override {
        scene.random().SetSeed(1234);
        platform = Receiver("Segment", FloorMesh(1.5f), {0, 2, 0});
        splatTemplate = scene.CreateTemplate("InkSplat");
        splatTemplate->Add<AppliqueInqDot>();
        auto* decal = splatTemplate->Add<Appliquel>();
        decal->Material = material;
        decal->Sprite = sprite;
        splatTemplate->Add<MeshFilter>()->mesh = FloorMesh(9);  // a mesh copies must not keep
        splatTemplate->Add<MeshRenderer>()->SetSharedMaterial(material);
    }

    // A new splat under the platform at world point at, turned by turn radians about its z
    // and tilted to look down at the platform's top.
    AppliqueInqDot* Place(Vec3 at, float scale = 0.5f, float turn = 0.3f) {
        // Parenting comes first, so the world position set next is converted to the platform's
        // space. At y = 2.1 with scale 0.5 the box spans 1.85 to 2.35 and contains the floor at y
        // = 2.
        SceneObject* s = scene.Instantiate(splatTemplate, platform);
        s->SetPosition(at);
        s->SetLocalScale({scale, scale, scale});
        s->SetLocalRotation(FromEuler({kPi / 2, 0, turn}));
        return s->Get<AppliqueInqDot>();
    }

    static ColorRGBA Shown(AppliqueInqDot* dot) { return dot->mr->material()->GetColor("_Color"); }
    void Step(float seconds, float dt = 0.125f) {
        // The tolerance keeps rounding in t from adding a frame. Time is rounded up to whole
        // frames: Step(0.3) runs three, 0.375 s.
        for (float t = 0; t < seconds - 1e-4f; t += dt) scene.Frame(dt, dt);
    }
};

}  // namespace

TEST_F(SplatScene, LifeIsDrawnFrom15To25AndDestructionIsScheduledAfterIt) {
    for (int seed = 0; seed < 40; ++seed) {
        scene.random().SetSeed(seed);
        AppliqueInqDot* dot = Place({0, 2.1f, 0});
        EXPECT_GE(dot->m_lifeTime, 15.0f);
        EXPECT_LE(dot->m_lifeTime, 25.0f);
    }
    Ref<AppliqueInqDot> dot = Place({0, 2.1f, 0});
    float dies = dot->m_lifeTime + 0.1f;
    // Stops on the last frame before the due time: with a life of 20 the loop ends at 20.0, and
    // the next frame reaches 20.125, past 20.1.
    while (scene.time() + 0.125f < dies) {
        scene.Frame(0.125f, 0.125f);
        ASSERT_TRUE(dot) << "destroyed early, at " << scene.time();
    }
    scene.Frame(0.125f, 0.125f);
    EXPECT_FALSE(dot) << "still there at " << scene.time() << ", due at " << dies;
}

TEST_F(SplatScene, BuildShowsTheInkColourFadingOverItsLifeThenGoes) {
    Ref<AppliqueInqDot> dot = Place({0, 2.1f, 0});
    dot->Build({1, 0, 0, 0.5f});
    const float life = dot->m_lifeTime;
    scene.Frame(0.125f, 0.125f);
    ColorRGBA c = Shown(dot);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 1 - 0.125f / life) << "the colour's own alpha is not shown";
    // The splat's age becomes life / 2 here, then life, life + 0.08 and life + 0.12, the last two
    // on either side of its destruction at life + 0.1.
    scene.Frame(life / 2 - 0.125f, 0);
    EXPECT_NEAR(Shown(dot).a, 0.5f, 1e-5f);
    scene.Frame(life / 2, 0);
    EXPECT_NEAR(Shown(dot).a, 0, 1e-5f);
    scene.Frame(0.08f, 0);
    ASSERT_TRUE(dot) << "kept until 0.1 s after its life";
    // With a life of 20 the plain formula would give 1 - 20.08 / 20 = -0.004, so an exact zero
    // shows that alpha is clamped.
    EXPECT_EQ(Shown(dot).a, 0);
    scene.Frame(0.04f, 0);
    EXPECT_FALSE(dot);
    EXPECT_EQ(material->GetColor("_Color"), ColorRGBA::white())
        << "the shared material is never changed";
}

TEST_F(SplatScene, SplatsFadeIndependently) {
    AppliqueInqDot* red = Place({-0.5f, 2.1f, 0});
    red->Build({1, 0, 0, 1});
    Step(2);
    AppliqueInqDot* blue = Place({0.5f, 2.1f, 0});
    blue->Build({0, 0, 1, 1});
    // Red is then 6 s old and blue 4 s. Lives last at least 15 s, so both still exist and raw
    // pointers will do.
    Step(4);
    ColorRGBA r = Shown(red), b = Shown(blue);
    EXPECT_EQ(r.r, 1);
    EXPECT_EQ(b.b, 1);
    EXPECT_NEAR(r.a, 1 - 6.0f / red->m_lifeTime, 1e-5f);
    EXPECT_NEAR(b.a, 1 - 4.0f / blue->m_lifeTime, 1e-5f);
    EXPECT_NE(red->mr->sharedMaterial(), blue->mr->sharedMaterial());
    EXPECT_EQ(material->GetColor("_Color"), ColorRGBA::white());
}

TEST_F(SplatScene, BuildPaintsThePlatformOnceAndKeepsTheBoxRatio) {
    sprite->rect = {0, 0, 64, 32};  // twice as wide as high
    AppliqueInqDot* dot = Place({0.2f, 2.1f, 0.1f}, 0.5f);
    dot->Build({0, 1, 0, 1});
    SceneObject* s = dot->sceneObject();
    // Height follows the sprite: 0.5 * 32 / 64 = 0.25, while width and depth keep 0.5.
    EXPECT_EQ(s->localScale(), (Vec3{0.5f, 0.25f, 0.5f}));
    ASSERT_TRUE(dot->m_decal);
    Mesh* m = MeshOf(dot->m_decal);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->triangles.empty());
    EXPECT_EQ(dot->mr->sharedMaterial()->mainTexture, texture) << "drawn with the decal's material";

    // The platform moves and the splat with it; its mesh, in its own space, is not rebuilt.
    std::vector<Vec3> before = m->vertices;
    // The splat's offset from the platform is (0.2, 0.1, 0.1), so this move must carry it to (3.2,
    // 0.1, 1.1).
    platform->SetLocalPosition({3, 0, 1});
    Step(1);
    EXPECT_NEAR(Distance(s->position(), {3.2f, 0.1f, 1.1f}), 0, 1e-5f);
    EXPECT_EQ(MeshOf(dot->m_decal), m);
    EXPECT_EQ(m->vertices, before);
}

TEST_F(SplatScene, SplatGoesWithItsPlatform) {
    Ref<AppliqueInqDot> dot = Place({0, 2.1f, 0});
    dot->Build({1, 1, 0, 1});
    scene.Destroy(platform);
    scene.Frame(0.125f, 0.125f);
    EXPECT_FALSE(dot);
    Step(30);  // its own scheduled destruction finds nothing left to do
}

TEST_F(SplatScene, UnbuiltSplatShowsNothingAndStillExpires) {
    Ref<AppliqueInqDot> dot = Place({0, 2.1f, 0});
    EXPECT_EQ(dot->sceneObject()->Get<MeshFilter>()->mesh, nullptr)
        << "the template's mesh is not kept";
    EXPECT_EQ(splatTemplate->Get<MeshFilter>()->mesh->vertices.size(), 4u);
    // The extra 0.25 s covers the 0.1 s delay. The argument is evaluated before any frame runs, so
    // the lifetime is not read from a destroyed splat.
    Step(dot->m_lifeTime + 0.25f);
    EXPECT_FALSE(dot);
}

TEST_F(SplatScene, EverySplatBuiltIsTraced) {
    std::vector<std::pair<std::string, Json>> trace;
    g_trace = &trace;
    Trace::SetSink(Collect);
    AppliqueInqDot* on = Place({0, 2.1f, 0});
    on->Build({1, 0, 0, 1});
    AppliqueInqDot* off = Place({0, 5, 0});  // nothing in its box
    off->Build({1, 0, 0, 1});
    // Both are reset before the first ASSERT, which leaves the test on failure and would otherwise
    // keep the pointer aimed at a dead local.
    Trace::SetSink(nullptr);
    g_trace = nullptr;

    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].first, "splat");
    EXPECT_EQ(trace[0].second["on"], "Segment");
    const Mesh* m = MeshOf(on->m_decal);
    EXPECT_EQ(trace[0].second["tris"], m->triangles.size() / 3);
    EXPECT_EQ(trace[0].second["verts"], m->vertices.size());
    EXPECT_GT(trace[0].second["tris"].get<int>(), 0);
    EXPECT_EQ(trace[1].second["tris"], 0);
    EXPECT_EQ(trace[1].second["verts"], 0);
}

TEST_F(SplatScene, SplatWithoutMaterialDrawsNothing) {
    splatTemplate->Get<Appliquel>()->Material = nullptr;
    AppliqueInqDot* dot = Place({0, 2.1f, 0});
    dot->Build({1, 0, 0, 1});
    EXPECT_EQ(MeshOf(dot->m_decal), nullptr);
    // SetUp gave the template's renderer a material, so null here means the copy lost it.
    EXPECT_EQ(dot->mr->sharedMaterial(), nullptr);
    Step(1);  // fading a splat without a material is harmless
}

TEST_F(SplatScene, ContentRulesForInkSourcesAndSplats) {
    SceneObject* ball = scene.CreateObject("Ball");
    auto* inq = ball->Add<AppliqueInq>();
    EXPECT_NE(inq->Validate().find("not set"), std::string::npos);
    SceneObject* plain = scene.CreateTemplate("Plain");
    inq->m_prefInq = plain;
    EXPECT_NE(inq->Validate().find("no AppliqueInqDot"), std::string::npos);
    inq->m_prefInq = splatTemplate;
    EXPECT_EQ(inq->Validate(), "");

    EXPECT_EQ(splatTemplate->Get<AppliqueInqDot>()->Validate(), "");
    // Plain gets its dot only now, because the check above needed a template without one; it still
    // lacks the decal.
    auto* lone = plain->Add<AppliqueInqDot>();
    EXPECT_NE(lone->Validate().find("Appliquel"), std::string::npos);
}
