/*
 * Checks how a decal's mesh is built: which receivers are chosen, which triangles pass the angle
 * filter, and what vertices, normals and texture coordinates result. Most tests place receivers
 * and a decal in the fixture's scene, build, and read the mesh back in decal space, where the box
 * runs from -0.5 to 0.5 and +z is the way the decal looks. Others cover the scale ratio, clamped
 * tuning and validation. The comparison tests run AppliquelBuilder and the plain
 * AppliquelReference on the same decal and demand equal output, down to the order of vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "AppliquelSystem/AppliquelBuilder.h"
#include "AppliquelSystem/AppliquelReference.h"
#include "AppliquelSystem/AppliquellUtils.h"
#include "DecalFixture.h"
#include "core/Log.h"

using namespace rf;
using namespace rf::test;

namespace {

// A triangle at the origin whose normal (by the cross-product rule) is n.
TriangleVector3 FacingTriangle(Vec3 n) {
    // u is at right angles to n, and u x (n x u) = n * |u|^2, so the triangle faces along n
    // whatever n's length. The axis is switched when n is close to x, because a cross product of
    // parallel vectors is zero: for n = (1, 0, 0) the first form would give a triangle without a
    // normal.
    Vec3 u = std::fabs(n.x) < 0.9f ? Cross(n, {1, 0, 0}) : Cross(n, {0, 1, 0});
    return {{0, 0, 0}, u, Cross(n, u)};
}

// Collects log lines for as long as it lives. The subscription holds this object's address, so it
// must not be copied or moved: lines would go to the old place, and two destructors would end the
// same subscription. lines is declared before id so that it exists when Subscribe runs.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture()
        : id(Log::Subscribe([this](Log::Level, const std::string& m) { lines.push_back(m); })) {}
    ~LogCapture() { Log::Unsubscribe(id); }
};

}  // namespace

TEST_F(DecalScene, FloorUnderTheBoxBecomesAPushedSquareCoveringTheSprite) {
    Receiver("floor", FloorMesh(2));
    // Inside one triangle of the floor, so the cube's square comes out whole.
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    d->BuildAndSetDirty();
    Mesh* m = MeshOf(d);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "Appliquel");
    // The square lies within one of the floor's two triangles, so clipping yields four corners and
    // two triangles. Across the diagonal, both triangles would add pieces and the counts would
    // differ.
    ASSERT_EQ(m->vertices.size(), 4u);
    EXPECT_EQ(m->triangles.size(), 6u);
    for (size_t i = 0; i < 4; ++i) {
        Vec3 p = m->vertices[i];
        EXPECT_NEAR(std::fabs(p.x), 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(p.y), 0.5f, 1e-5f);
        EXPECT_NEAR(p.z, -0.009f, 1e-6f) << "pushed off the floor towards the decal";
        EXPECT_NEAR(m->normals[i].z, -1, 1e-6f);
        // Corner -0.5 maps to 0 and corner 0.5 to 1, so the fixture's sprite spans its whole
        // texture. The push along z does not move the coordinates.
        EXPECT_NEAR(m->uv[i].x, p.x + 0.5f, 1e-5f);
        EXPECT_NEAR(m->uv[i].y, p.y + 0.5f, 1e-5f);
    }
    EXPECT_EQ(d->sceneObject()->Get<MeshRenderer>()->sharedMaterial(), material.get());
}

TEST_F(DecalScene, WithoutMaterialOrSpriteTheDecalDropsItsMeshAndMaterial) {
    Receiver("floor", FloorMesh(2));
    for (int missing = 0; missing < 2; ++missing) {
        Appliquel* d = Decal("decal" + std::to_string(missing), {1.2f, 0, -0.2f});
        // Built once with both parts present, so that there is a mesh and a material to drop.
        d->BuildAndSetDirty();
        ASSERT_TRUE(MeshOf(d));
        if (missing == 0)
            d->Material = nullptr;
        else
            d->Sprite = nullptr;
        d->BuildAndSetDirty();
        EXPECT_EQ(MeshOf(d), nullptr);
        EXPECT_EQ(d->sceneObject()->Get<MeshRenderer>()->sharedMaterial(), nullptr);
    }
}

TEST_F(DecalScene, SpriteOnATextureWithoutTexelsCountsAsNoSprite) {
    Receiver("floor", FloorMesh(2));
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    // Texture coordinates are shares of the texture's size, and a texture of 0 x 0 has none to
    // divide by.
    d->Sprite = MakeSprite(MakeTexture(0, 0), {0, 0, 4, 4});
    d->BuildAndSetDirty();
    EXPECT_EQ(MeshOf(d), nullptr);
}

TEST_F(DecalScene, SurfaceFacingAwayLeavesAnEmptyMeshObject) {
    // A ceiling: its normal is -y, so in decal space it points along +z, away from the decal.
    Receiver("ceiling", QuadMesh({-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}));
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    d->BuildAndSetDirty();
    Mesh* m = MeshOf(d);
    // Differs from a missing material or sprite, where the mesh is let go: here the decal is valid
    // and merely finds nothing to paint.
    ASSERT_TRUE(m) << "the mesh object stays, emptied";
    EXPECT_TRUE(m->vertices.empty());
    EXPECT_TRUE(m->triangles.empty());
}

TEST_F(DecalScene, WallSeenEdgeOnIsPaintedOnlyInsideTheBox) {
    // A wall in the plane x = 1.2, across the middle of the box.
    Receiver("wall", QuadMesh({1.2f, -3, -3}, {1.2f, 3, -3}, {1.2f, 3, 3}, {1.2f, -3, 3}));
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    d->BuildAndSetDirty();
    Mesh* m = MeshOf(d);
    ASSERT_TRUE(m);
    ASSERT_FALSE(m->triangles.empty());
    for (Vec3 p : m->vertices) {
        EXPECT_LE(std::fabs(p.y), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(p.z), 0.5f + 1e-5f);
        // The wall runs through the box's centre, so its local x is 0 and only the push shows. Its
        // sign depends on which way the wall faces, hence the absolute value.
        EXPECT_NEAR(std::fabs(p.x), 0.009f, 1e-6f) << "on the wall, pushed along its normal";
    }
    // The wall's normal stands at 90 degrees to the view direction, so it passes under the default
    // limit and fails as soon as the limit drops below 90.
    d->MaxAngle = 89;
    d->BuildAndSetDirty();
    EXPECT_TRUE(MeshOf(d)->triangles.empty());
}

TEST(DecalFilter, AngleToTheViewDirectionAgainstMaxAngle) {
    Scene scene;
    Appliquel* d = scene.CreateObject("d")->Add<Appliquel>();
    // The normal (s60, 0, -c60) is 60 degrees from -z, the direction of a surface that faces the
    // decal squarely. The limits 59 and 61 stay a degree away from it, so rounding cannot decide
    // the result.
    const float s60 = std::sin(60 * kDeg2Rad), c60 = std::cos(60 * kDeg2Rad);
    struct Case {
        float maxAngle;
        TriangleVector3 tri;
        bool passes;
    };
    const Case cases[] = {
        {90, FacingTriangle({0, 0, -1}), true},
        {1, FacingTriangle({0, 0, -1}), true},
        {90, FacingTriangle({1, 0, 0}), true},  // edge-on
        {90, FacingTriangle({0, -1, 0}), true},
        {90, FacingTriangle({0, 0.01f, 1}), false},  // back face
        {180, FacingTriangle({0, 0, 1}), true},
        {59, FacingTriangle({s60, 0, -c60}), false},
        {61, FacingTriangle({s60, 0, -c60}), true},
        {1, TriangleVector3({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), true},  // degenerate: zero normal
    };
    for (const Case& c : cases) {
        d->MaxAngle = c.maxAngle;
        // The last case has its corners on one line, so its normal is zero and no angle can be
        // taken; the filter lets it through even at the tightest limit.
        EXPECT_EQ(AppliquelBuilder::Filter(c.tri, *d), c.passes)
            << "MaxAngle " << c.maxAngle << " normal " << AppliquelBuilder::GetNormal(c.tri).x
            << "," << AppliquelBuilder::GetNormal(c.tri).y << ","
            << AppliquelBuilder::GetNormal(c.tri).z;
    }
}

TEST_F(DecalScene, DecalsNeverReceiveDecalsWhateverTheirLayers) {
    SceneObject* floor = Receiver("floor", FloorMesh(2));
    Appliquel* first = Decal("first", {1.2f, 0, -0.2f});
    first->sceneObject()->layer = 3;
    // Built first, so that it holds a real mesh inside the second decal's box and only the rule
    // about decals can keep it out.
    first->BuildAndSetDirty();
    Appliquel* second = Decal("second", {1.3f, 0, -0.2f});
    second->BuildAndSetDirty();
    EXPECT_EQ(AppliquellUtils::GetAffectedObjects(*second),
              (std::vector<MeshFilter*>{floor->Get<MeshFilter>()}));
    EXPECT_EQ(MeshOf(second)->vertices.size(), 4u) << "only the floor was painted";
}

TEST_F(DecalScene, StaticDecalPaintsOnlyStaticReceivers) {
    struct Case {
        bool decalStatic, receiverStatic, painted;
    };
    // One combination is refused: a static decal on a receiver that can move. The marks are read
    // at each call, so changing them between cases is enough.
    const Case cases[] = {
        {false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
    SceneObject* floor = Receiver("floor", FloorMesh(2));
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    for (const Case& c : cases) {
        d->sceneObject()->isStatic = c.decalStatic;
        floor->isStatic = c.receiverStatic;
        EXPECT_EQ(AppliquellUtils::GetAffectedObjects(*d).size(), c.painted ? 1u : 0u)
            << "decal static " << c.decalStatic << ", receiver static " << c.receiverStatic;
    }
}

TEST_F(DecalScene, ReceiverIsPaintedOnlyWhenItsLayerIsInTheMask) {
    SceneObject* floor = Receiver("floor", FloorMesh(2));
    floor->layer = 5;
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    struct Case {
        uint32_t mask;
        bool painted;
    };
    const Case cases[] = {
        {0xffffffffu, true}, {1u << 5, true}, {~(1u << 5), false}, {1u << 4, false}, {0, false}};
    for (const Case& c : cases) {
        d->LayerMask.value = c.mask;
        EXPECT_EQ(AppliquellUtils::GetAffectedObjects(*d).size(), c.painted ? 1u : 0u)
            << std::hex << c.mask;
    }
    // 37 mod 32 is 5, the bit set in the mask. The wrap has to be explicit, as shifting a 32-bit
    // value by 37 is undefined in C++.
    EXPECT_TRUE(AppliquellUtils::HasLayer({1u << 5}, 37)) << "layer numbers wrap at 32";
    EXPECT_FALSE(AppliquellUtils::HasLayer({1u << 5}, 4));
}

// Each receiver but two fails for one reason: it lies apart, has no mesh holder, holds no mesh, or
// is inactive. The box reaches down to y = -0.5, so the floor at exactly that height still counts
// and the one at -0.52 does not. Being a child of another receiver does not matter. The vectors
// are compared whole, so the order is checked too.
TEST_F(DecalScene, ReceiversAreChosenByBoundsAndMustHoldAMesh) {
    SceneObject* touching =
        Receiver("touching", FloorMesh(2), {0, -0.5f, 0});  // meets the box's lower face
    Receiver("apart", FloorMesh(2), {0, -0.52f, 0});
    SceneObject* noHolder = scene.CreateObject("noHolder");
    noHolder->Add<MeshRenderer>();
    Receiver("noMesh", nullptr);
    Receiver("hidden", FloorMesh(2))->SetActive(false);
    SceneObject* inner =
        Receiver("inner", FloorMesh(2), {0, 0.1f, 0}, Quat::identity(), Vec3::one());
    inner->SetParent(touching, true);
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    EXPECT_EQ(AppliquellUtils::GetAffectedObjects(*d),
              (std::vector<MeshFilter*>{touching->Get<MeshFilter>(), inner->Get<MeshFilter>()}));
}

TEST_F(DecalScene, WorldBoundsEncloseTheTurnedBox) {
    Appliquel* d = Decal("decal", {3, 1, -2}, FromEulerDeg({0, 45, 0}), {2, 2, 2});
    Bounds b = AppliquellUtils::GetBounds(*d);
    // A square of side 2 turned by 45 degrees spans its diagonal, 2 * sqrt(2) = 2.83, along x and
    // z. The turn is about y, so the height stays 2.
    EXPECT_NEAR(b.size().x, 2 * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(b.size().y, 2, 1e-5f);
    EXPECT_NEAR(b.size().z, 2 * std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(b.center, (Vec3{3, 1, -2}));
}

// The ratio is x over y, here 2. If x differs from the old scale, y is set to x / 2; otherwise x
// becomes y * 2, but only when the ratio is off. x wins when both changed, as in the first case,
// and z is left alone. The last case has x still at 0 and y new, so x becomes 0.6.
TEST(DecalRatio, FollowsTheAxisThatChanged) {
    struct Case {
        Vec3 scale, oldScale, want;
    };
    const Case cases[] = {
        {{1, 1, 0.5f}, {0, 0, 0}, {1, 0.5f, 0.5f}},        // first fix: y from x
        {{2, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {2, 1, 0.5f}},  // x changed
        {{1, 2, 0.5f}, {1, 0.5f, 0.5f}, {4, 2, 0.5f}},     // y changed
        {{1, 1, 3}, {1, 1, 7}, {2, 1, 3}},                 // nothing changed but the ratio is off
        {{2, 1, 3}, {2, 1, 3}, {2, 1, 3}},                 // already right: untouched
        {{0, 0.3f, 1}, {0, 0, 0}, {0.6f, 0.3f, 1}},
    };
    for (const Case& c : cases) {
        Vec3 scale = c.scale, old = c.oldScale;
        AppliquellUtils::FixRatio(scale, old, 2);
        EXPECT_EQ(scale, c.want);
        // The old scale takes the result, so a second call sees no change and leaves the scale as
        // it is.
        EXPECT_EQ(old, c.want);
    }
}

TEST_F(DecalScene, RatioFixOnTheBoxLeavesItsChangedFlagAlone) {
    Appliquel* d = Decal("decal", {0, 0, 0}, Quat::identity(), {1, 1, 0.5f});
    d->Sprite = MakeSprite(texture, {0, 0, 64, 32});
    for (bool flag : {false, true}) {
        d->sceneObject()->SetLocalScale({1, 1, 0.5f});
        d->oldScale = {};
        // Set after the scale, so that the flag holds the case's value when the fix runs. Both
        // values are tried because a fix that always set or always cleared it would pass with one
        // of them.
        d->sceneObject()->hasChanged = flag;
        AppliquellUtils::FixRatio(*d, d->oldScale);
        EXPECT_EQ(d->sceneObject()->localScale(), (Vec3{1, 0.5f, 0.5f}));
        EXPECT_EQ(d->sceneObject()->hasChanged, flag);
    }
    // A height of 0 would make the ratio a division by zero, so the scale must stay as it was.
    d->Sprite = MakeSprite(texture, {0, 0, 64, 0});  // no height: no shape to keep
    d->sceneObject()->SetLocalScale({1, 1, 1});
    AppliquellUtils::FixRatio(*d, d->oldScale);
    EXPECT_EQ(d->sceneObject()->localScale(), (Vec3{1, 1, 1}));
}

TEST(DecalUV, SpriteAreaInTextureCoordinates) {
    auto s = MakeSprite(MakeTexture(256, 128), {64, 0, 64, 64});
    // 64 / 256 = 0.25 for the left edge and the width, 0 / 128 = 0 for the lower edge and 64 / 128
    // = 0.5 for the height.
    EXPECT_EQ(AppliquelBuilder::GetUVRect(*s), (Rect{0.25f, 0, 0.25f, 0.5f}));
}

TEST_F(DecalScene, RebuildRewritesTheSameMeshObject) {
    SceneObject* floor = Receiver("floor", FloorMesh(2));
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    d->BuildAndSetDirty();
    Mesh* first = MeshOf(d);
    floor->SetLocalPosition({0, 0.2f, 0});
    d->BuildAndSetDirty();
    EXPECT_EQ(MeshOf(d), first);
    // The floor rose by 0.2 towards a decal that looks down, so it lies at z = -0.2 in decal
    // space, and the push adds another -0.009. Reading through the old pointer shows that the mesh
    // was rewritten in place.
    EXPECT_NEAR(first->vertices[0].z, -0.2f - 0.009f, 1e-5f);
}

// A rebuild rewrites its mesh in place, so a copy that still shared the original's mesh would
// repaint the original too. The copy therefore starts without one and makes its own on its first
// build.
TEST_F(DecalScene, CopyOfADecalNeverWritesIntoTheOriginalsMesh) {
    Receiver("floor", FloorMesh(2));
    Appliquel* d = Decal("decal", {1.2f, 0, -0.2f});
    d->BuildAndSetDirty();
    Mesh* original = MeshOf(d);
    std::vector<Vec3> before = original->vertices;

    SceneObject* copy = scene.Instantiate(d->sceneObject());
    Appliquel* c = copy->Get<Appliquel>();
    EXPECT_EQ(MeshOf(c), nullptr) << "let go at creation";
    EXPECT_EQ(c->oldScale, Vec3{});
    // Moved so that its mesh comes out different; at the same place an overwritten original could
    // look unchanged.
    copy->SetLocalPosition({0.5f, 0.3f, -1});
    c->BuildAndSetDirty();
    ASSERT_TRUE(MeshOf(c));
    EXPECT_NE(MeshOf(c), original);
    EXPECT_EQ(MeshOf(c)->name, "Appliquel");
    EXPECT_EQ(original->vertices, before);
}

TEST_F(DecalScene, WakingAddsTheRenderParts) {
    SceneObject* o = scene.CreateObject("bare");
    auto* d = o->Add<Appliquel>();
    EXPECT_TRUE(o->Get<MeshFilter>());
    ASSERT_TRUE(o->Get<MeshRenderer>());
    // Only the decal component is off; the renderer checked below stays on, so a mesh already
    // built is still drawn.
    EXPECT_FALSE(d->enabled()) << "the running game never rebuilds per frame";
    EXPECT_TRUE(o->Get<MeshRenderer>()->enabled());
}

TEST_F(DecalScene, OutOfRangeTuningIsClampedWithALogLine) {
    struct Case {
        float maxAngle, offset, wantAngle, wantOffset;
        size_t lines;
        const char* last;  // the end of the last line (numbers with six significant digits)
    };
    const Case cases[] = {
        {90, 0.009f, 90, 0.009f, 0, ""},
        {0.5f, 0.009f, 1, 0.009f, 1, "\": MaxAngle 0.5 is outside 1..180, using 1"},
        {200, 0.2f, 180, 0.05f, 2, "\": Offset 0.2 is outside 0.005..0.05, using 0.05"},
        {45, 0.001f, 45, 0.005f, 1, "\": Offset 0.001 is outside 0.005..0.05, using 0.005"},
        {180, 0.05f, 180, 0.05f, 0, ""},
        {1e-7f, 0.01f, 1, 0.01f, 1, "\": MaxAngle 1e-07 is outside 1..180, using 1"},
    };
    for (const Case& c : cases) {
        // Subscribed before the component is added, because the clamping and its log lines happen
        // there. A new capture for each case starts with no lines.
        LogCapture log;
        auto comp = std::make_unique<Appliquel>();
        // Tuned before it is attached, since the limits are applied when the component joins an
        // object.
        comp->MaxAngle = c.maxAngle;
        comp->Offset = c.offset;
        auto* d =
            static_cast<Appliquel*>(scene.CreateObject("tuned")->AddComponent(std::move(comp)));
        EXPECT_EQ(d->MaxAngle, c.wantAngle);
        EXPECT_EQ(d->Offset, c.wantOffset);
        ASSERT_EQ(log.lines.size(), c.lines);
        for (const std::string& line : log.lines)
            EXPECT_NE(line.find("\"tuned\""), std::string::npos) << line;
        // The third case has two lines, the angle's first, so the last one is about the offset.
        // The count is asserted above, which makes back() valid here.
        if (c.lines) {
            EXPECT_TRUE(log.lines.back().ends_with(c.last)) << log.lines.back();
        }
    }
}

TEST_F(DecalScene, ValidateNamesSpritesThatCannotBeProjected) {
    Appliquel* d = Decal("decal", {});
    EXPECT_EQ(d->Validate(), "");
    d->Material = MakeMaterial(MakeTexture(64, 64));
    EXPECT_NE(d->Validate().find("main texture"), std::string::npos);
    d->Material = material;
    d->Sprite = MakeSprite(nullptr, {0, 0, 1, 1});
    EXPECT_NE(d->Validate().find("no texture"), std::string::npos);
    d->Sprite = MakeSprite(texture, {0, 0, 0, 8});
    EXPECT_NE(d->Validate().find("no width or height"), std::string::npos);
    d->Sprite = MakeSprite(MakeTexture(0, 4), {0, 0, 1, 1});
    // Without a material the test of its main texture cannot answer first, as this new texture is
    // not the material's.
    d->Material = nullptr;
    EXPECT_NE(d->Validate().find("without texels"), std::string::npos);
    d->Sprite = sprite;
    EXPECT_EQ(d->Validate(), "") << "a sprite without a material draws nothing but is allowed";
}

TEST_F(DecalScene, MeshesComeBeforeTerrainAndTheFastBuildMatchesThePlainOne) {
    auto data = std::make_shared<TerrainData>();
    data->size = {8, 2, 8};
    std::vector<float> heights(81);
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x)
            heights[static_cast<size_t>(z * 9 + x)] =
                0.05f * static_cast<float>((x * 7 + z * 3) % 5);
    ASSERT_TRUE(data->SetHeights(9, 9, heights));
    scene.CreateObject("ground")->Add<Terrain>()->terrainData = data;
    Receiver("slab", FloorMesh(0.3f), {4.2f, 0.6f, 4.1f});
    Appliquel* d = Decal("decal", {4.3f, 0.2f, 4.4f}, LookDown(), {3, 3, 2});

    // The two creators find shared vertices in different ways, and the lists compared below must
    // still agree entry by entry, order included.
    MeshCreater fast, plain(MeshCreater::Weld::LinearScan);
    AppliquelBuilder::Build_(fast, *d);
    AppliquelReference::Build_(plain, *d);
    // Keeps the comparison from passing on an almost empty result.
    ASSERT_GT(fast.indices.size(), 60u);
    EXPECT_EQ(fast.vertices, plain.vertices);
    EXPECT_EQ(fast.indices, plain.indices);
    // The slab (at world y 0.6, decal z -0.2) is added before any ground vertex.
    EXPECT_NEAR(fast.vertices[0].z, -0.2f, 1e-5f);
    EXPECT_GT(fast.vertices.back().z, -0.15f);

    AppliquelBuilder::Build(fast, *d);
    Mesh* built = MeshOf(d);
    // Copied out because the reference build writes into this same mesh object; without copies the
    // mesh would be compared with itself.
    std::vector<Vec3> v = built->vertices, n = built->normals;
    std::vector<Vec2> uv = built->uv;
    std::vector<int> t = built->triangles;
    AppliquelReference::Build(plain, *d);
    EXPECT_EQ(MeshOf(d), built);
    EXPECT_EQ(built->vertices, v);
    EXPECT_EQ(built->normals, n);
    EXPECT_EQ(built->uv, uv);
    EXPECT_EQ(built->triangles, t);
}

TEST_F(DecalScene, FastBuildMatchesThePlainOneOnMixedScenes) {
    // Receivers on a half-unit lattice, so that corners fall exactly on the cube's faces, and
    // tilted, scaled ones; meshes share corners between triangles and hold a degenerate one,
    // and end in broken triangles (an index past the end, a negative one, a partial one).
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> half(-4, 4);
    std::uniform_real_distribution<float> angle(-180, 180), size(0.3f, 2.5f);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(
        {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0.5f}, {0, 0, 0.5f}, {0.25f, 0.5f, 0.25f}, {1, 0, 1}});
    // 29 indices over six vertices: six sound triangles, the degenerate 5, 5, 2, then one with
    // index 9, one with -1, and two indices left over. Both builds have to treat the broken ones
    // alike.
    mesh->triangles = {0, 3, 2, 0, 2, 1, 0, 1, 4, 1, 2,  4, 2, 3, 4,
                       3, 0, 4, 5, 5, 2, 0, 9, 1, 2, -1, 4, 1, 2};
    for (int i = 0; i < 30; ++i) {
        Vec3 at{half(gen) * 0.5f, half(gen) * 0.25f, half(gen) * 0.5f};
        bool lattice = i % 2 == 0;
        Receiver("r" + std::to_string(i), mesh, at,
                 lattice ? Quat::identity() : FromEulerDeg({angle(gen), angle(gen), angle(gen)}),
                 lattice ? Vec3::one() : Vec3{size(gen), size(gen), size(gen)});
    }
    auto data = std::make_shared<TerrainData>();
    data->size = {6, 1, 6};
    std::vector<float> heights(49);
    for (size_t k = 0; k < heights.size(); ++k) heights[k] = static_cast<float>(k % 3) * 0.25f;
    ASSERT_TRUE(data->SetHeights(7, 7, heights));
    SceneObject* ground = scene.CreateObject("ground");
    ground->SetLocalPosition({-3, -0.5f, -3});
    ground->Add<Terrain>()->terrainData = data;

    const float maxAngles[] = {90, 180, 45, 1, 120};
    int painted = 0;
    for (int k = 0; k < 25; ++k) {
        // Every third decal is unturned and of unit size, with its centre on a quarter-unit grid,
        // so its faces meet the lattice receivers' corners exactly. The others test general
        // positions.
        Quat rot =
            k % 3 == 0 ? Quat::identity() : FromEulerDeg({angle(gen), angle(gen), angle(gen)});
        Vec3 scale = k % 3 == 0 ? Vec3::one() : Vec3{size(gen), size(gen), size(gen)};
        Appliquel* d = Decal("d" + std::to_string(k),
                             {half(gen) * 0.25f, half(gen) * 0.25f, half(gen) * 0.25f}, rot, scale);
        // Five limits against a cycle of three shapes: in 15 decals every limit meets an unturned
        // box once.
        d->MaxAngle = maxAngles[k % 5];
        MeshCreater fast, plain(MeshCreater::Weld::LinearScan);
        AppliquelBuilder::Build_(fast, *d);
        AppliquelReference::Build_(plain, *d);
        ASSERT_EQ(fast.vertices, plain.vertices) << "decal " << k;
        ASSERT_EQ(fast.indices, plain.indices) << "decal " << k;
        painted += !fast.indices.empty();
        d->sceneObject()->SetActive(false);
    }
    EXPECT_GT(painted, 15) << "most boxes must reach a surface for the comparison to mean much";
}

TEST_F(DecalScene, FastBuildMatchesThePlainOneWhereCornersAreNotFinite) {
    // A 4 x 4 grid of quads under the box; some corners are then made NaN, infinite, or so
    // large that mapping them into the box (scaled by 2) overflows. The bounds stay those of
    // the finite grid, so the mesh is still a receiver.
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    std::vector<int> t;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x) v.push_back({x * 0.25f - 0.5f, 0, z * 0.25f - 0.5f});
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            int i = z * 5 + x;
            // The corners run so that the normal points up, towards the decal looking down; the
            // other way round the angle filter would drop the whole grid.
            t.insert(t.end(), {i, i + 5, i + 6, i, i + 6, i + 1});
        }
    mesh->SetVertices(v);
    mesh->triangles = t;
    const float inf = std::numeric_limits<float>::infinity();
    // Written past SetVertices, which is what keeps the finite bounds. The four indices are inner
    // points of the grid, five to a row: 6 is the one at (-0.25, -0.25) and 12 the centre.
    mesh->vertices[6] = {std::nanf(""), 0, 0};
    mesh->vertices[8] = {inf, 0, -0.25f};
    mesh->vertices[12] = {0, -inf, 0};
    mesh->vertices[16] = {3e38f, 0, 0.25f};
    Receiver("grid", mesh);
    // At scale 0.5 the box covers the four middle quads, and each of their eight triangles has at
    // least one spoilt corner, so these reach the clipping. 3e38 * 2 is beyond the largest float,
    // about 3.4e38.
    Appliquel* d = Decal("decal", {0, 0.1f, 0}, LookDown(), {0.5f, 0.5f, 0.5f});

    MeshCreater fast, plain(MeshCreater::Weld::LinearScan);
    AppliquelBuilder::Build_(fast, *d);
    AppliquelReference::Build_(plain, *d);
    ASSERT_FALSE(plain.indices.empty());
    EXPECT_EQ(fast.indices, plain.indices);
    ASSERT_EQ(fast.vertices.size(), plain.vertices.size());
    // Bit for bit: NaN corners compare unequal to themselves.
    EXPECT_EQ(std::memcmp(fast.vertices.data(), plain.vertices.data(),
                          fast.vertices.size() * sizeof(Vec3)),
              0);
}

TEST_F(DecalScene, TerrainsAreChosenByLayerStaticMarkAndBounds) {
    auto data = std::make_shared<TerrainData>();
    data->size = {8, 1, 8};
    ASSERT_TRUE(data->SetHeights(9, 9, std::vector<float>(81, 0)));
    SceneObject* near = scene.CreateObject("near");
    Terrain* t = near->Add<Terrain>();
    t->terrainData = data;
    SceneObject* far = scene.CreateObject("far");
    far->SetLocalPosition({100, 0, 0});
    far->Add<Terrain>()->terrainData = data;
    // A terrain starts at its object's position instead of being centred on it, so (4, 0, 4) is
    // the middle of the near one.
    Appliquel* d = Decal("decal", {4, 0, 4});
    EXPECT_EQ(AppliquellUtils::GetAffectedTerrains(*d), (std::vector<Terrain*>{t}));
    near->layer = 2;
    d->LayerMask.value = ~(1u << 2);
    EXPECT_TRUE(AppliquellUtils::GetAffectedTerrains(*d).empty());
    // The mask is opened again, so that the static mark alone decides the next two results.
    d->LayerMask.value = ~0u;
    d->sceneObject()->isStatic = true;
    EXPECT_TRUE(AppliquellUtils::GetAffectedTerrains(*d).empty());
    near->isStatic = true;
    EXPECT_EQ(AppliquellUtils::GetAffectedTerrains(*d).size(), 1u);
    Bounds b = AppliquellUtils::GetBounds(*t);
    EXPECT_EQ(b.min(), (Vec3{0, 0, 0}));
    // The upper bound in y is 0, not the data's height of 1: the bounds follow the stored heights,
    // which are flat here.
    EXPECT_EQ(b.max(), (Vec3{8, 0, 8}));
}
