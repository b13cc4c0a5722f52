// The draw list built from a scene: the camera, meshes with their material colours, bodies
// drawn between their step poses, particles, trails, shadows, the chips of bodies breaking
// free, and the headless server's hash; none of it draws from the game's random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/headless/HeadlessRender.h"
#include "platform/DrawList.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

// A cube centred on its object's origin, with sides of 2 * half. The three low bits of i pick the
// signs of x, y and z: i = 5 (binary 101) gives (half, -half, half). The 36 indices make 12
// triangles, two for each face.
std::shared_ptr<Mesh> Box(float half) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    m->SetVertices(v);
    m->triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    // Comes after both the vertices and the triangles, since normals are worked out from the two
    // together.
    m->RecalculateNormals();
    return m;
}

// A scene with physics, a headless render server and a camera at (0, 2, -8) looking at the
// origin along +z.
struct DrawScene {
    Scene scene;
    // Borrowed: the scene owns the server once SetRender has taken it, so this pointer is good
    // only while the scene keeps that server.
    HeadlessRender* render;
    std::shared_ptr<Material> lit = std::make_shared<Material>(),
                              glossy = std::make_shared<Material>();

    DrawScene() {
        scene.SetPhysics(CreateBulletPhysics());
        auto r = std::make_unique<HeadlessRender>();
        render = r.get();
        scene.SetRender(std::move(r));
        scene.SetViewport(200, 400);
        SceneObject* cam = scene.CreateObject("Camera");
        cam->SetPosition({0, 2, -8});
        cam->Add<Camera>();
        lit->SetColor({1, 0.8f, 0.2f, 1});
        glossy->shader = "glossy";
        glossy->SetColor({0.2f, 0.4f, 1, 1});
    }
    // Gives each object a Box of its own, even where the material is shared, because Find tells
    // objects apart by the address of their mesh.
    SceneObject* MeshObject(const char* name, Vec3 at, std::shared_ptr<Material> mat,
                            float half = 0.5f) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(at);
        o->Add<MeshFilter>()->mesh = Box(half);
        o->Add<MeshRenderer>()->SetSharedMaterial(mat);
        return o;
    }
    const DrawList& list() const { return scene.drawList(); }
    // Returns null when the mesh was not drawn, as for one that is culled. The result points into
    // the current list, so the tests look it up again after each Frame.
    const DrawMesh* Find(const Mesh* m) const {
        for (const DrawMesh& d : list().meshes)
            if (d.mesh == m) return &d;
        return nullptr;
    }
};

const Mesh* MeshOf(SceneObject* o) {
    return o->Get<MeshFilter>()->mesh.get();
}
// Transforms the mesh's own origin, which for a Box is its centre, so this is where the object was
// drawn and not where the scene says it stands.
Vec3 Drawn(const DrawMesh* d) {
    return d->world.MultiplyPoint3x4({});
}

TEST(DrawListTest, MeshesCarryTheirMaterialColourShadingAndPose) {
    DrawScene s;
    SceneObject* ring = s.MeshObject("Ring", {0, 0, 0}, s.lit);
    SceneObject* ball = s.MeshObject("Ball", {0, 1, 0}, s.glossy, 0.2f);
    auto bgMat = std::make_shared<Material>();
    bgMat->shader = "background_gradient";
    bgMat->SetColor("_Color0", {1, 0, 0, 1});
    bgMat->SetColor("_Color1", {0, 0, 1, 1});
    SceneObject* bg = s.MeshObject("Background", {0, 0, 500}, bgMat);
    SceneObject* behind = s.MeshObject("Behind", {0, 0, -20}, s.lit);
    ring->Get<MeshRenderer>()->material()->SetColor({0, 1, 0, 1});  // its own copy
    s.scene.Frame(1.0f / 60, 1.0f / 60);

    const DrawList& l = s.list();
    EXPECT_EQ(l.width, 200);
    EXPECT_EQ(l.height, 400);
    const DrawMesh* r = s.Find(MeshOf(ring));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->color, (ColorRGBA{0, 1, 0, 1}));
    EXPECT_EQ(r->shading, Shading::Lit);
    EXPECT_EQ(s.Find(MeshOf(ball))->shading, Shading::Glossy);
    EXPECT_NEAR(Drawn(s.Find(MeshOf(ball))).y, 1, 1e-5);
    const DrawMesh* g = s.Find(MeshOf(bg));
    ASSERT_NE(g, nullptr) << "the background is drawn wherever its quad stands";
    EXPECT_EQ(g->shading, Shading::Gradient);
    EXPECT_EQ(g->color0, (ColorRGBA{1, 0, 0, 1}));
    EXPECT_EQ(g->color1, (ColorRGBA{0, 0, 1, 1}));
    EXPECT_EQ(s.Find(MeshOf(behind)), nullptr) << "behind the camera: culled";
    // The camera's view maps the origin in front of it (negative z in view space).
    Vec3 v = l.camera.view.MultiplyPoint3x4({0, 0, 0});
    EXPECT_LT(v.z, 0);
    EXPECT_NEAR(l.camera.position.z, -8, 1e-5);
    // The ball casts a shadow on the top of the ring below it.
    ASSERT_EQ(l.shadows.size(), 1u);
    // The ring's box is centred at 0 with half 0.5, so its top is at y = 0.5. The ball above it
    // spans 0.8 to 1.2, and the shadow lies on the surface, not at the ball.
    EXPECT_NEAR(l.shadows[0].center.y, 0.5f, 0.01f);
    EXPECT_GT(l.shadows[0].opacity, 0);
}

TEST(DrawListTest, NoShadowWithoutASurfaceBelowAndNoSceneWithoutACamera) {
    DrawScene s;
    s.MeshObject("Ball", {0, 1, 0}, s.glossy, 0.2f);
    // Spans x from 2.5 to 3.5 while the ball spans -0.2 to 0.2, so it is in the scene but not
    // under the ball.
    s.MeshObject("Aside", {3, 0, 0}, s.lit);
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_TRUE(s.list().shadows.empty());

    Scene bare;
    bare.SetRender(std::make_unique<HeadlessRender>());
    SceneObject* o = bare.CreateObject("Mesh");
    o->Add<MeshFilter>()->mesh = Box(1);
    o->Add<MeshRenderer>();
    bare.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_TRUE(bare.drawList().meshes.empty());
}

// A body falling at a constant speed, drawn on a display faster than the physics step: every
// frame shows it further down by about the same distance (no frame repeats a pose).
TEST(DrawListTest, BodiesMovedByTheStepAreDrawnBetweenTheirStepPoses) {
    // None of these rates matches the physics step of 0.02 s. At 60 Hz a frame lasts about 0.0167
    // s, so some frames run no step; drawing raw step poses would then repeat one pose and jump
    // 0.06 the next time.
    for (float hz : {60.0f, 120.0f, 144.0f}) {
        SCOPED_TRACE(hz);
        DrawScene s;
        SceneObject* ball = s.MeshObject("Ball", {0, 0, 0}, s.lit, 0.1f);
        auto* body = ball->Add<RigidBody>();
        body->useGravity = false;
        body->SetVelocity({0, -3, 0});
        std::vector<float> ys;
        for (int i = 0; i < 40; ++i) {
            s.scene.Frame(1 / hz, 1 / hz);
            ys.push_back(Drawn(s.Find(MeshOf(ball))).y);
        }
        // Distance for each frame at speed 3: 0.05 at 60 Hz, 0.025 at 120 Hz. The first ten frames
        // are left out of the comparison so that the start does not count, and 5% of slack covers
        // rounding.
        float step = 3 / hz;
        for (size_t i = 10; i < ys.size(); ++i)
            EXPECT_NEAR(ys[i - 1] - ys[i], step, step * 0.05f) << i;
        // Drawn one step behind the simulation at most, never ahead of it.
        EXPECT_GE(ys.back(), ball->position().y - 1e-5f);
        // The ball falls, so a drawn pose that lags lies above the simulated one, by no more than
        // one step's travel: 3 * 0.02 = 0.06.
        EXPECT_LE(ys.back(), ball->position().y + 3 * 0.02f + 1e-5f);
    }
}

TEST(DrawListTest, ABodyPlacedOutsideTheStepIsDrawnWhereItIs) {
    DrawScene s;
    SceneObject* ball = s.MeshObject("Ball", {0, 0, 0}, s.lit, 0.1f);
    auto* body = ball->Add<RigidBody>();
    body->useGravity = false;
    for (int i = 0; i < 5; ++i) s.scene.Frame(1.0f / 60, 1.0f / 60);
    body->SetPosition({0, 2, 0});  // a teleport between frames (the bounce sets it every frame)
    // Five frames of 1/60 s make about 83.3 ms, which is four steps of 20 ms with 3.3 ms left
    // over. Adding 8.3 ms gives 11.7 ms, still short of a step. Blending from the old pose would
    // draw the ball somewhere below 2.
    s.scene.Frame(1.0f / 120, 1.0f / 120);  // no step in this frame
    EXPECT_NEAR(Drawn(s.Find(MeshOf(ball))).y, 2, 1e-5);
}

TEST(DrawListTest, EmittersBurstOnceAPlayFadeOutAndLeaveTheGameRandomStreamAlone) {
    DrawScene s;
    SceneObject* o = s.scene.CreateObject("Puff");
    auto* e = o->Add<ParticleEmitter>();
    e->burst = 20;
    e->lifetime = 0.5f;
    e->duration = 0.1f;
    s.scene.random().SetSeed(7);
    // A copy in the same state as the scene's source. If drawing took even one number from the
    // original, the two would give different values when compared below.
    RandomSource before = s.scene.random();

    s.scene.Frame(1.0f / 60, 1.0f / 60);
    e->Play();
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(s.list().particles.size(), 20u);
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(s.list().particles.size(), 20u) << "one burst per play";
    // 40 frames are about 0.67 s, longer than the lifetime of 0.5 s.
    for (int i = 0; i < 40; ++i) s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_TRUE(s.list().particles.empty()) << "all gone after their life";
    EXPECT_EQ(s.scene.random().Range(0, 1 << 30), before.Range(0, 1 << 30))
        << "drawing drew nothing from the game's source";

    // Lower quality levels emit fewer.
    Quality::SetLevel(s.scene.services(), 0);
    e->Play();
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    // At the lowest level 8 of the burst's 20 particles come out, two fifths.
    EXPECT_EQ(s.list().particles.size(), 8u);
    EXPECT_EQ(s.list().qualityLevel, 0) << "the list tells the renderer the run's level";
}

TEST(DrawListTest, EmitterCopiesScatterDifferently) {
    DrawScene s;
    SceneObject* tpl = s.scene.CreateTemplate("Puff");
    // Set on the template before the copies are made. Both copies carry it, which is how the list
    // comes to hold 5 + 5 particles.
    tpl->Add<ParticleEmitter>()->burst = 5;
    SceneObject* a = s.scene.Instantiate(tpl);
    SceneObject* b = s.scene.Instantiate(tpl);
    a->Get<ParticleEmitter>()->Play();
    b->Get<ParticleEmitter>()->Play();
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    const auto& p = s.list().particles;
    ASSERT_EQ(p.size(), 10u);
    // Each emitter's particles stand together in the list, so 0 and 5 are the first of each burst.
    // Both objects stand at the same place, so generators in the same state would put these two at
    // the same position.
    EXPECT_NE(p[0].position, p[5].position) << "each copy has a generator of its own";
}

TEST(DrawListTest, TrailsFollowTheirObjectAndRestartAfterAJump) {
    DrawScene s;
    SceneObject* o = s.scene.CreateObject("Trail");
    auto* t = o->Add<TrailRenderer>();
    // The six frames below span less than 0.2 s, so no point has expired when the count of 6 is
    // checked.
    t->time = 0.2f;
    t->startColor = {1, 0, 0, 0.8f};
    for (int i = 0; i < 6; ++i) {
        o->SetPosition({0, -0.05f * i, 0});
        s.scene.Frame(1.0f / 60, 1.0f / 60);
    }
    ASSERT_EQ(s.list().trails.size(), 1u);
    const DrawTrail& d = s.list().trails[0];
    EXPECT_EQ(d.pointCount, 6u);
    EXPECT_EQ(d.startColor, (ColorRGBA{1, 0, 0, 0.8f}));
    EXPECT_FALSE(d.additive);
    // The points of a trail are a range in one array kept by the list, starting at firstPoint. The
    // last of the six was laid at i = 5, so y = -0.05 * 5 = -0.25.
    EXPECT_NEAR(s.list().trailPoints[d.firstPoint + d.pointCount - 1].y, -0.25f, 1e-5)
        << "newest last";

    // A move of 10.25 within one frame. The old points are dropped instead of being joined to the
    // new place, and a trail with only its head left is not listed.
    o->SetPosition({0, 10, 0});  // a restart puts the ball back on top
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_TRUE(s.list().trails.empty()) << "no streak across the scene";

    // 30 frames are half a second, well past the trail's 0.2 s, so every point from before the
    // rest has expired.
    for (int i = 0; i < 30; ++i) s.scene.Frame(1.0f / 60, 1.0f / 60);  // resting
    EXPECT_TRUE(s.list().trails.empty()) << "a resting trail shrinks to its head";
}

TEST(DrawListTest, ABodyBreakingFreeThrowsChipsInItsColourAndPops) {
    DrawScene s;
    SceneObject* seg = s.MeshObject("Segment", {0, 0, 0}, s.lit, 0.3f);
    auto* body = seg->Add<RigidBody>();
    body->useGravity = false;
    // Frozen on all axes, the body stands for a segment still attached. The two frames that follow
    // show that resting like this throws no chips.
    body->constraints = kFreezeAll;
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_TRUE(s.list().particles.empty());
    // The first column of the world matrix is the object's x axis. With no rotation its x is the
    // scale, which the pop below is measured against.
    float restScale = s.Find(MeshOf(seg))->world.GetColumn3(0).x;

    // Freed and set moving between two frames, so the next Frame is the first to see the change
    // and the chips must appear in that same frame.
    body->SetConstraints(kFreezeNone);
    body->SetVelocity({8, 8, 8});
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    ASSERT_FALSE(s.list().particles.empty());
    for (const DrawParticle& p : s.list().particles) {
        EXPECT_TRUE(p.shard);
        // Alpha is replaced by 1 before comparing, so only red, green and blue have to match the
        // material.
        EXPECT_EQ((ColorRGBA{p.color.r, p.color.g, p.color.b, 1}), s.lit->color());
    }
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    float popped = s.Find(MeshOf(seg))->world.GetColumn3(0).x;
    EXPECT_GT(popped, restScale * 1.05f) << "a short pop of scale";
    // A third of a second is enough for the pop to end. The segment drifts about 3 units along
    // each axis meanwhile, away from the camera, and must stay in view because the result of Find
    // is used unchecked.
    for (int i = 0; i < 20; ++i) s.scene.Frame(1.0f / 60, 1.0f / 60);
    EXPECT_NEAR(s.Find(MeshOf(seg))->world.GetColumn3(0).x, restScale, 1e-4) << "and back";
}

TEST(DrawListTest, HeadlessHashFollowsWhatIsDrawn) {
    // Builds a whole new scene for each call, so equal hashes mean that the hash follows the drawn
    // content and not the particular objects behind it.
    auto frameHash = [](ColorRGBA c) {
        DrawScene s;
        s.MeshObject("Ring", {0, 0, 0}, s.lit)->Get<MeshRenderer>()->material()->SetColor(c);
        s.scene.Frame(1.0f / 60, 1.0f / 60);
        EXPECT_EQ(s.render->frames(), 1);
        EXPECT_EQ(s.render->lastHash(), HashDrawList(s.list()));
        return s.render->lastHash();
    };
    EXPECT_EQ(frameHash({1, 0, 0, 1}), frameHash({1, 0, 0, 1}));
    // A change of 0.01 in one colour channel is enough to move the hash.
    EXPECT_NE(frameHash({1, 0, 0, 1}), frameHash({1, 0.01f, 0, 1}));
}

TEST(DrawListTest, MeshWritersMoveTheRevision) {
    Mesh m;
    uint32_t r0 = m.revision();
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    uint32_t r1 = m.revision();
    // The revision is read only after the indices and the normals are both in, so r1 < r2 speaks
    // for the two steps together and not for the assignment alone.
    m.triangles = {0, 1, 2};
    m.RecalculateNormals();
    uint32_t r2 = m.revision();
    m.Clear();
    EXPECT_LT(r0, r1);
    EXPECT_LT(r1, r2);
    EXPECT_LT(r2, m.revision());
    // A renderer that kept uploaded meshes by id would otherwise take the copy for the original,
    // even after one of them had changed.
    Mesh copy = m;
    EXPECT_NE(copy.id(), m.id()) << "a copy is another mesh to a renderer";
}

}  // namespace

TEST(DrawListTest, AMeshInABurningFireIsWhiteHotWhateverItsColour) {
    // One colour close to the fire's own orange and one far from it, so that a mere tint towards
    // the fire's colour would not pass for both.
    for (ColorRGBA own : {ColorRGBA{1, 0.45f, 0.05f, 1}, ColorRGBA{0.1f, 0.3f, 1, 1}}) {
        DrawScene s;
        s.glossy->SetColor(own);
        SceneObject* ball = s.MeshObject("Ball", {0, 0, 0}, s.glossy, 0.2f);
        // The emitter hangs on a child of the ball, so the ball's mesh has to take its heat from
        // an object below it in the tree.
        auto* fire = s.scene.CreateObject("Fire", ball)->Add<ParticleEmitter>();
        fire->looping = fire->additive = true;
        fire->startColor = {1, 0.48f, 0.1f, 1};
        s.scene.Frame(1.0f / 60, 1.0f / 60);
        EXPECT_EQ(s.Find(MeshOf(ball))->color, own) << "not burning yet";
        fire->Play();
        s.scene.Frame(1.0f / 60, 1.0f / 60);
        ColorRGBA c = s.Find(MeshOf(ball))->color;
        EXPECT_GT(std::min({c.r, c.g, c.b}), 0.75f) << "near white, whatever it was";
        // Measures the change over all three channels. For the orange, a result of only 0.75 in
        // each channel already differs by 0.3 in green and 0.7 in blue, 1.0 in sum.
        EXPECT_GT(std::fabs(c.r - own.r) + std::fabs(c.g - own.g) + std::fabs(c.b - own.b), 0.6f);
    }
}

TEST(DrawListTest, ChipEmittersThrowFallingChipsInTheirColours) {
    DrawScene s;
    SceneObject* o = s.scene.CreateObject("Confetti");
    auto* e = o->Add<ParticleEmitter>();
    e->shards = true;
    e->burst = 60;
    // Longer than the 62 frames this test runs, about 1.03 s, so the chips are still in the list
    // when their height is checked at the end.
    e->lifetime = 2;
    e->speed = 4;
    e->upward = 1;
    e->gravity = -3;
    e->drag = 1.5f;
    const std::vector<ColorRGBA> colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    e->colors = colours;
    e->Play();
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    s.scene.Frame(1.0f / 60, 1.0f / 60);
    const auto& p = s.list().particles;
    ASSERT_EQ(p.size(), 60u);
    int seen[3] = {};
    float rising = 0;
    for (const DrawParticle& d : p) {
        EXPECT_TRUE(d.shard);
        // Matches on red, green and blue only, with alpha set to 1. An even split of the 60 chips
        // would give 20 of each colour; asking for more than 5 leaves room for the scatter of a
        // random pick.
        for (int k = 0; k < 3; ++k)
            seen[k] +=
                ColorRGBA{d.color.r, d.color.g, d.color.b, 1} == colours[static_cast<size_t>(k)];
        rising += d.position.y > 0;
    }
    for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 5) << "every colour is thrown";
    EXPECT_EQ(rising, 60) << "upward 1: all leave upwards";
    for (int i = 0; i < 60; ++i) s.scene.Frame(1.0f / 60, 1.0f / 60);
    // Starts far above any chip, so an empty list would fail the check below instead of passing
    // it.
    float lowest = 1e9f;
    for (const DrawParticle& d : s.list().particles) lowest = std::min(lowest, d.position.y);
    EXPECT_LT(lowest, 0.5f) << "and they come down again";
}
