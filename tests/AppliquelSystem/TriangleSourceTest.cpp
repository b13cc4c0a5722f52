/*
 * Checks how triangles for decals are gathered from meshes and terrains, by comparing them with
 * values worked out by hand. A mesh goes from its vertices through its object's placement and then
 * a caller's matrix. A terrain takes a longer path: bounds become an inclusive range of cells,
 * each cell gives two triangles in sample space, and those are carried through the terrain's
 * placement into the caller's space. Bad input, such as broken indices, NaN bounds or missing
 * height data, has to give fewer triangles or none. The last tests cover which terrains count as
 * active and how height data is loaded from content text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "AppliquelSystem/MeshCommonUtils.h"
#include "AppliquelSystem/SceneTerrainUtils.h"
#include "DecalFixture.h"
#include "platform/Content.h"

using namespace rf;
using namespace rf::test;

namespace {

// The tolerance is absolute and applies to each axis by itself, so a failure tells which component
// is off.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// w x h samples, flat at height01 * size.y.
std::shared_ptr<TerrainData> FlatData(int w, int h, Vec3 size, float height01 = 0) {
    auto d = std::make_shared<TerrainData>();
    d->size = size;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
    // only in void functions.
    EXPECT_TRUE(d->SetHeights(w, h, std::vector<float>(static_cast<size_t>(w * h), height01)));
    return d;
}

// googletest builds a new fixture for every test, so each starts with an empty scene. MakeTerrain
// takes null data too, which gives a terrain with nothing to read.
struct TerrainScene : ::testing::Test {
    Scene scene;
    Terrain* MakeTerrain(Vec3 pos, std::shared_ptr<TerrainData> data) {
        SceneObject* o = scene.CreateObject("terrain");
        o->SetLocalPosition(pos);
        auto* t = o->Add<Terrain>();
        t->terrainData = std::move(data);
        return t;
    }
};

}  // namespace

TEST_F(DecalScene, QuadMeshGivesTwoTrianglesInIndexOrderMapped) {
    SceneObject* o =
        Receiver("quad", QuadMesh({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}), {5, 0, 0});
    // The object's own offset applies before this matrix: corner (1, 0, 1) goes to (6, 0, 1) in
    // the world, then to (3, 0, 0.5). All these values are exact in binary, so the comparison
    // needs no tolerance.
    Mat4 w = Mat4::TRS({0, 0, 0}, Quat::identity(), {0.5f, 0.5f, 0.5f});
    std::vector<TriangleVector3> tris = MeshCommonUtils::GetTriangles(*o->Get<MeshFilter>(), w);
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(tris[0], TriangleVector3({2.5f, 0, 0}, {2.5f, 0, 0.5f}, {3, 0, 0.5f}));
    EXPECT_EQ(tris[1], TriangleVector3({2.5f, 0, 0}, {3, 0, 0.5f}, {3, 0, 0}));
}

// The same quad is built twice, once placed by its object and once with the placement already
// worked into its vertices. The uneven scale, the rotation and the one raised corner make a wrong
// order of transforms show. The two paths round differently, hence ExpectNear.
TEST_F(DecalScene, PlacedHolderMatchesMovedVertices) {
    Vec3 pos{1, -2, 3}, scale{2, 0.5f, 3};
    Quat rot = FromEulerDeg({10, 70, -30});
    std::vector<Vec3> corners = {{0, 0, 0}, {0, 0, 1}, {1, 0.3f, 1}, {1, 0, 0}};
    SceneObject* placed = Receiver(
        "placed", QuadMesh(corners[0], corners[1], corners[2], corners[3]), pos, rot, scale);
    Mat4 trs = Mat4::TRS(pos, rot, scale);
    std::vector<Vec3> moved;
    for (Vec3 c : corners) moved.push_back(trs.MultiplyPoint(c));
    SceneObject* baked = Receiver("baked", QuadMesh(moved[0], moved[1], moved[2], moved[3]));

    Mat4 w = Mat4::TRS({0.5f, 1, 0}, FromEulerDeg({90, 0, 0}), {2, 2, 1}).Inverse();
    auto a = MeshCommonUtils::GetTriangles(std::vector<MeshFilter*>{placed->Get<MeshFilter>()}, w);
    auto b = MeshCommonUtils::GetTriangles(std::vector<MeshFilter*>{baked->Get<MeshFilter>()}, w);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ExpectNear(a[i].V1, b[i].V1);
        ExpectNear(a[i].V2, b[i].V2);
        ExpectNear(a[i].V3, b[i].V3);
    }
}

TEST(MeshTriangles, BrokenIndexListsAreSkippedNotRead) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Read in threes: (0, 1, 2) is good, (0, 7, 1) and (2, -1, 0) point outside the three
    // vertices, and (2, 1) is left over. A bad triple is dropped whole and the good one before it
    // is kept.
    m.triangles = {0, 1,  2, 0, 7, 1,
                   2, -1, 0, 2, 1};  // an index past the end, a negative one, a partial triangle
    std::vector<TriangleVector3> tris = MeshCommonUtils::GetTriangles(m);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0], TriangleVector3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    m.triangles.clear();
    EXPECT_TRUE(MeshCommonUtils::GetTriangles(m).empty());
}

TEST(TerrainDataHeights, ReadsPastEitherEndGiveTheEdgeSample) {
    TerrainData d;
    d.size = {10, 4, 10};
    // Samples run along x first, then z: (1, 1) is entry 1 * 3 + 1 = 4, whose value 1 times size.y
    // gives 4. Out-of-range reads clamp each axis separately, so (5, 9) reads (2, 1), that is
    // 0.125 * 4 = 0.5.
    ASSERT_TRUE(d.SetHeights(3, 2, {0, 0.25f, 0.5f, 0.75f, 1, 0.125f}));
    struct Case {
        int x, z;
        float h;
    };
    const Case cases[] = {{0, 0, 0},    {2, 0, 2},    {1, 1, 4},  {3, 0, 2},
                          {2, 2, 0.5f}, {5, 9, 0.5f}, {-1, 0, 0}, {0, -4, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(d.GetHeight(c.x, c.z), c.h) << c.x << "," << c.z;
    Bounds b = d.bounds();
    ExpectNear(b.min(), {0, 0, 0});
    ExpectNear(b.max(), {10, 4, 10});
}

TEST(TerrainDataHeights, MalformedHeightListsAreRefused) {
    TerrainData d;
    ASSERT_TRUE(d.SetHeights(2, 2, {0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(d.SetHeights(2, 2, {0, 0, 0}));
    EXPECT_FALSE(d.SetHeights(0, 4, {}));
    // The product of -2 and -2 matches the four values given, so comparing counts alone would let
    // this through; the signs matter too.
    EXPECT_FALSE(d.SetHeights(-2, -2, {0, 0, 0, 0}));
    // A refused call must leave the earlier samples in place, both the width and the heights.
    EXPECT_EQ(d.heightmapWidth(), 2);
    EXPECT_FLOAT_EQ(d.GetHeight(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(TerrainData().GetHeight(3, 3), 0) << "no samples: nothing to read";
}

TEST_F(TerrainScene, LocalToWorldScalesSamplesToWorldUnits) {
    // 129 samples have 128 gaps over 256 units, so one sample step is 2 units in x and z. Heights
    // are already in world units, so y keeps a scale of 1. Back from the world, (110, 5, 60) less
    // the position is (10, 5, 10), which is sample (5, 5, 5).
    Terrain* t = MakeTerrain({100, 0, 50}, FlatData(129, 129, {256, 60, 256}));
    Mat4 l = SceneTerrainUtils::GetLocalToWorldMatrix(*t);
    ExpectNear(l.MultiplyPoint({1, 1, 1}) - l.MultiplyPoint({0, 0, 0}), {2, 1, 2});
    ExpectNear(l.Inverse().MultiplyPoint({110, 5, 60}), {5, 5, 5});
}

TEST(TerrainCells, RangeUnderBoundsIsRoundedOutwardAndClampedToTheSamples) {
    // Ten samples over 9 units and twelve over 11 put samples one unit apart, so the bounds below
    // read directly as sample coordinates.
    auto d = FlatData(10, 12, {9, 1, 11});
    struct Case {
        Vec3 lo, hi;
        Vec3i min, max;
    };
    // The low end rounds down and is raised to 0; the high end rounds up and is lowered to the
    // last sample. Neither is clamped the other way, which is how bounds beyond the terrain end
    // with min 20 above max 9. The y range is rounded but not clamped: -2.5 gives -3.
    const Case cases[] = {
        {{3.2f, 0, 7.0f}, {5.7f, 1, 7.5f}, {3, 0, 7}, {6, 1, 8}},
        {{-4.5f, -2.5f, -1}, {1.2f, 0, 0.5f}, {0, -3, 0}, {2, 0, 1}},  // starts at column and row 0
        {{7.5f, 0, 10.2f}, {15, 0, 30}, {7, 0, 10}, {9, 0, 11}},       // ends at the last sample
        {{20, 0, 0}, {25, 0, 1}, {20, 0, 0}, {9, 0, 1}},               // wholly beyond: empty in x
    };
    for (const Case& c : cases) {
        Vec3i mn, mx;
        SceneTerrainUtils::GetMinMax(Bounds::FromMinMax(c.lo, c.hi), *d, mn, mx);
        EXPECT_EQ(mn, c.min);
        EXPECT_EQ(mx, c.max);
    }
}

// Converting NaN or a float beyond int's range to int is undefined in C++, so such bounds need
// handling before the conversion. One empty axis is enough, since the range then holds no cell.
TEST(TerrainCells, HugeOrNaNBoundsGiveAnEmptyRange) {
    auto d = FlatData(10, 10, {9, 1, 9});
    float nan = std::numeric_limits<float>::quiet_NaN();
    const Bounds cases[] = {
        {{nan, 0, 0}, {1, 1, 1}},
        {{0, 0, 0}, {1, 1, nan}},
        {{-3e30f, 0, 0}, {1, 1, 1}},
    };
    for (const Bounds& b : cases) {
        Vec3i mn, mx;
        SceneTerrainUtils::GetMinMax(b, *d, mn, mx);
        EXPECT_TRUE(mn.x > mx.x || mn.z > mx.z)
            << mn.x << ".." << mx.x << ", " << mn.z << ".." << mx.z;
    }
}

TEST(TerrainCells, TwoTrianglesPerCellRowsOuterColumnsInner) {
    auto d = FlatData(10, 12, {9, 1, 11}, 0.5f);
    // Both ends are included: columns 3..6 and rows 7..8 are 4 * 2 cells, so 16 triangles. The
    // order checked below matters to tests that pick triangles by index.
    std::vector<TriangleVector3> tris = SceneTerrainUtils::GetTriangles(*d, {3, 0, 7}, {6, 1, 8});
    ASSERT_EQ(tris.size(), 16u);
    size_t k = 0;
    for (int i = 7; i <= 8; ++i)
        for (int j = 3; j <= 6; ++j) {
            float y = 0.5f, x0 = float(j), x1 = float(j + 1), z0 = float(i), z1 = float(i + 1);
            EXPECT_EQ(tris[k++], TriangleVector3({x0, y, z0}, {x0, y, z1}, {x1, y, z1}))
                << j << "," << i;
            EXPECT_EQ(tris[k++], TriangleVector3({x0, y, z0}, {x1, y, z1}, {x1, y, z0}))
                << j << "," << i;
        }
    // The winding decides the facing: for the first triangle of a cell the edges (0, 0, 1) and (1,
    // 0, 1) have a cross product with y = 1.
    for (const TriangleVector3& t : tris)
        EXPECT_GT(Cross(t.V2 - t.V1, t.V3 - t.V1).y, 0) << "flat ground faces up";
    EXPECT_TRUE(SceneTerrainUtils::GetTriangles(*d, {4, 0, 0}, {3, 0, 5}).empty());
}

TEST_F(TerrainScene, EdgeCellsReadTheEdgeHeightAndStayFinite) {
    // Heights rise along x; the last column of cells asks for sample w, which reads sample w - 1.
    auto d = std::make_shared<TerrainData>();
    d->size = {3, 10, 1};
    ASSERT_TRUE(d->SetHeights(4, 2, {0, 0.1f, 0.2f, 0.3f, 0, 0.1f, 0.2f, 0.3f}));
    Terrain* t = MakeTerrain({}, d);
    // x from 2.5 to 9 rounds to 2..9 and clamps to 2..3, while z gives 0..1. Triangle 2 is
    // therefore the first one of column 3 in row 0, whose far corners lie at x = 4, one step past
    // the terrain's end.
    std::vector<TriangleVector3> tris = SceneTerrainUtils::GetTriangles(
        *t, Bounds::FromMinMax({2.5f, -1, 0}, {9, 9, 0.5f}), Mat4::identity());
    // Columns 2..3, rows 0..1 (clamped to the last sample index).
    ASSERT_EQ(tris.size(), 8u);
    EXPECT_EQ(tris[2].V1, (Vec3{3, 3, 0}));
    EXPECT_EQ(tris[2].V3, (Vec3{4, 3, 1})) << "sample x = 4 reads the edge height";
}

TEST_F(TerrainScene, TerrainTrianglesComeMappedIntoDecalSpace) {
    Terrain* t =
        MakeTerrain({100, 0, 50}, FlatData(129, 129, {256, 60, 256}, 0.25f));  // ground at y = 15
    // A decal box of 4 x 4 x 4 centred on (110, 15, 60), identity rotation.
    Mat4 decalToWorld = Mat4::TRS({110, 15, 60}, Quat::identity(), {4, 4, 4});
    // The second value is half the size, so the box spans 108..112 in x. Less the terrain's 100
    // and divided by the 2 unit step, that is samples 4..6.
    Bounds bounds{{110, 15, 60}, {2, 2, 2}};
    std::vector<TriangleVector3> tris =
        SceneTerrainUtils::GetTriangles(std::vector<Terrain*>{t}, bounds, decalToWorld.Inverse());
    // Terrain-local x 4..6 and z 4..6: 3 x 3 cells.
    ASSERT_EQ(tris.size(), 18u);
    // (108, 15, 58) is 2 units short of the decal's centre in x and z, and dividing by the scale
    // of 4 gives -0.5.
    ExpectNear(tris[0].V1, {-0.5f, 0, -0.5f});  // sample (4, 4) = world (108, 15, 58)
    ExpectNear(tris[0].V3, {0, 0, 0});          // sample (5, 5) = world (110, 15, 60)
    EXPECT_TRUE(
        SceneTerrainUtils::GetTriangles(std::vector<Terrain*>{}, bounds, Mat4::identity()).empty());
}

TEST_F(TerrainScene, TerrainsWithoutCellsGiveNothing) {
    Bounds everywhere{{0, 0, 0}, {1000, 1000, 1000}};
    // One column of samples has no neighbour to form a cell with, and no gap to derive a step
    // from, as w - 1 is 0.
    Terrain* single = MakeTerrain({}, FlatData(1, 5, {1, 1, 4}));
    Terrain* empty = MakeTerrain({}, nullptr);
    EXPECT_TRUE(SceneTerrainUtils::GetTriangles(*single, everywhere, Mat4::identity()).empty());
    EXPECT_TRUE(SceneTerrainUtils::GetTriangles(*empty, everywhere, Mat4::identity()).empty());
}

TEST_F(TerrainScene, ActiveTerrainsAreEnabledOnesOnActiveObjectsInTreeOrder) {
    Terrain* a = MakeTerrain({}, FlatData(2, 2, {1, 1, 1}));
    Terrain* hidden = MakeTerrain({}, FlatData(2, 2, {1, 1, 1}));
    Terrain* off = MakeTerrain({}, FlatData(2, 2, {1, 1, 1}));
    SceneObject* parent = scene.CreateObject("parent");
    Terrain* child = parent->Add<Terrain>();
    hidden->sceneObject()->SetActive(false);
    off->SetEnabled(false);
    // Created last but expected second: a parent's terrain is followed by those below it before
    // the next root object. The terrains on inner and parent are given no height data here and are
    // still listed.
    SceneObject* inner = scene.CreateObject("inner", a->sceneObject());
    Terrain* nested = inner->Add<Terrain>();
    EXPECT_EQ(Terrain::activeTerrains(&scene), (std::vector<Terrain*>{a, nested, child}));
}

TEST(TerrainContent, HeightDataLoadsFromContentAndBadDataIsNamed) {
    Scene scene;
    Content::LoadSceneText(
        scene, R"({"assets": [{"type": "TerrainData", "name": "Hill", "size": [4, 10, 2],
        "samples": [3, 2], "heights": [0, 0.5, 1, 0.25, 0.5, 0]}],
        "objects": [{"name": "Ground", "components": [{"type": "Terrain", "terrainData": "Hill"}]}]})",
        "terrain-test.json");
    Terrain* t = scene.Find("Ground")->Get<Terrain>();
    ASSERT_TRUE(t && t->terrainData);
    EXPECT_EQ(t->terrainData->heightmapWidth(), 3);
    // Stored heights are fractions of size.y: entry 2 is 1, giving 10, and entry 3, the first of
    // the second row, is 0.25, giving 2.5.
    EXPECT_FLOAT_EQ(t->terrainData->GetHeight(2, 0), 10);
    EXPECT_FLOAT_EQ(t->terrainData->GetHeight(0, 1), 2.5f);

    struct Case {
        const char* entry;
        const char* reason;
    };
    // Each entry is spliced into an otherwise complete asset named Bad, so the one fault in it is
    // what the loader reports. Indices in messages count from 0: heights[1] is the 1.5.
    const Case cases[] = {
        {R"("samples": [3, 2], "heights": [0, 0, 0])",
         "expected 6 values for 3 x 2 samples, got 3"},
        {R"("samples": [0, 2], "heights": [])", "samples: expected [w, h]"},
        {R"("samples": [2, 1], "heights": [0, 1.5])", "heights[1]: expected a number in 0..1"},
        {R"("samples": [1, 1], "heights": [0], "size": [1, 2])", "size: expected [x, y, z]"},
        {R"("samples": [1, 1], "heights": [0], "colour": 1)", "colour: unknown key"},
    };
    for (const Case& c : cases) {
        std::string text =
            std::string(R"({"assets": [{"type": "TerrainData", "name": "Bad", )") + c.entry + "}]}";
        try {
            Content::LoadSceneText(scene, text, "terrain-test.json");
            ADD_FAILURE() << "accepted: " << c.entry;
        } catch (const Content::Error& e) {
            // The message is searched for the reason and for the asset's name, so other wording
            // around them may change freely.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Bad"), std::string::npos) << e.what();
        }
    }
}
