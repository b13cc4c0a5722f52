/*
 * Checks a collector that welds polygon corners into shared vertices, fans the polygons into
 * triangles and writes the result to a mesh. The basic weld rules run against two vertex searches,
 * a grid and a linear scan, which must agree index for index; a seeded random comparison then
 * feeds both the same crowded input. The static steps for normals, UVs and pushing are tested
 * alone first, and then together through ToMesh, which must leave the collector's own lists
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "AppliquelSystem/MeshCreater.h"
#include "platform/Render.h"

using namespace rf;

namespace {

using Weld = MeshCreater::Weld;

class BothWelds : public ::testing::TestWithParam<Weld> {};

// Gives the parameterised tests readable suffixes. Any value other than Grid is called LinearScan,
// so a third kind needs its own name here: the test library requires unique ones.
std::string WeldName(const ::testing::TestParamInfo<Weld>& p) {
    return p.param == Weld::Grid ? "Grid" : "LinearScan";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Weld, BothWelds, ::testing::Values(Weld::Grid, Weld::LinearScan),
                         WeldName);

TEST_P(BothWelds, PolygonBecomesAFanFromItsFirstCorner) {
    MeshCreater m(GetParam());
    m.AddPolygon({{0, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.2f, 0}, {0, 0.2f, 0}, {-0.1f, 0.1f, 0}});
    // Five corners give 5 - 2 = 3 triangles, each starting at index 0.
    EXPECT_EQ(m.indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(m.vertices.size(), 5u);
}

TEST_P(BothWelds, OneOrTwoCornersAddTheirFirstAsAVertexAndNoTriangle) {
    MeshCreater m(GetParam());
    m.AddPolygon({{0, 0, 0}});
    m.AddPolygon({{0.1f, 0, 0}, {0.2f, 0, 0}});
    EXPECT_TRUE(m.indices.empty());
    // The second corner of the two-corner polygon, at x = 0.2, is not stored.
    EXPECT_EQ(m.vertices, (std::vector<Vec3>{{0, 0, 0}, {0.1f, 0, 0}}));
}

TEST_P(BothWelds, CornersCloserThanTheWeldDistanceMerge) {
    struct Case {
        Vec3 second;
        bool merges;
    };
    // The distance is Euclidean: (0.005, 0.005, 0.005) is about 0.0087 long and merges. Each case
    // uses a fresh collector, so index 1 means a new vertex.
    const Case cases[] = {
        {{0.0099f, 0, 0}, true},  {{0.005f, 0.005f, 0.005f}, true},
        {{0.01f, 0, 0}, false},  // exactly the weld distance: strictly below is required
        {{0.0101f, 0, 0}, false}, {{0, 0, -0.02f}, false},
    };
    for (const Case& c : cases) {
        MeshCreater m(GetParam());
        EXPECT_EQ(m.AddVertex_({0, 0, 0}), 0);
        int second = m.AddVertex_(c.second);
        EXPECT_EQ(second, c.merges ? 0 : 1) << c.second.x << " " << c.second.y << " " << c.second.z;
        EXPECT_EQ(m.vertices[0], (Vec3{0, 0, 0})) << "the first vertex keeps its position";
    }
}

TEST_P(BothWelds, WeldPicksTheFirstAddedVertexNotTheNearest) {
    // Both stored points are within the weld distance of the query; the first added wins, on
    // either side of a grid cell boundary.
    for (bool leftFirst : {true, false}) {
        MeshCreater m(GetParam());
        // The points are 0.014 apart, so they do not weld to each other. A query at 0.026 is 0.008
        // from left and 0.006 from right, within 0.01 of both, yet must return index 0 in either
        // order.
        Vec3 left{0.018f, 0, 0}, right{0.032f, 0, 0};
        m.AddVertex_(leftFirst ? left : right);
        m.AddVertex_(leftFirst ? right : left);
        EXPECT_EQ(m.FindVertex({0.026f, 0, 0}), 0);  // nearer to right
        EXPECT_EQ(m.FindVertex({0.024f, 0, 0}), 0);  // nearer to left
        EXPECT_EQ(m.FindVertex({0.05f, 0, 0}), -1);
    }
}

TEST_P(BothWelds, NonFiniteCornersNeverWeld) {
    MeshCreater m(GetParam());
    float nan = std::numeric_limits<float>::quiet_NaN(),
          inf = std::numeric_limits<float>::infinity();
    // A distance involving NaN is NaN, and so is infinity minus infinity; neither compares below
    // the weld distance, so each such corner is appended even when it repeats.
    EXPECT_EQ(m.AddVertex_({nan, 0, 0}), 0);
    EXPECT_EQ(m.AddVertex_({nan, 0, 0}), 1);
    EXPECT_EQ(m.AddVertex_({inf, 0, 0}), 2);
    EXPECT_EQ(m.AddVertex_({inf, 0, 0}), 3);
    EXPECT_EQ(m.AddVertex_({0, 0, 0}), 4);
    EXPECT_EQ(m.AddVertex_({0.001f, 0, 0}), 4);
}

TEST(MeshCreaterWeld, GridAndLinearScanAgreeOnCrowdedInput) {
    // Corners on a coarse lattice with jitter, so that many fall within the weld distance of
    // several earlier ones; a few are far out or not finite.
    std::mt19937 gen(11);
    // Lattice points are 0.006 apart, less than the weld distance of 0.01, so neighbours compete
    // for the same corner and the search order matters.
    std::uniform_int_distribution<int> lattice(-12, 12);
    std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
    std::uniform_int_distribution<int> odd(0, 99);
    auto corner = [&]() -> Vec3 {
        int r = odd(gen);
        if (r == 0) return {std::numeric_limits<float>::quiet_NaN(), 0, 0};
        if (r == 1) return {3e7f, -2e9f, 0.25f};
        Vec3 p{lattice(gen) * 0.006f + jitter(gen), lattice(gen) * 0.006f + jitter(gen),
               lattice(gen) * 0.006f};
        return r == 2 ? p * 4000.0f : p;
    };
    MeshCreater grid(Weld::Grid), linear(Weld::LinearScan);
    // Reusing both collectors checks that Clear also resets what the grid search remembers; a
    // leftover entry would give indices from the previous build.
    for (int build = 0; build < 3; ++build) {
        grid.Clear();
        linear.Clear();
        for (int i = 0; i < 3000; ++i) {
            std::vector<Vec3> poly(3 + static_cast<size_t>(i % 4));
            for (Vec3& p : poly) p = corner();
            grid.AddPolygon(poly);
            linear.AddPolygon(poly);
        }
        ASSERT_EQ(grid.indices, linear.indices);
        ASSERT_EQ(grid.vertices.size(), linear.vertices.size());
        for (size_t i = 0; i < grid.vertices.size(); ++i) {
            const Vec3 &a = grid.vertices[i], &b = linear.vertices[i];
            // NaN is unequal to itself, so a pair of NaN corners is matched by x, the one
            // component the generator makes NaN.
            ASSERT_TRUE((a == b) || (std::isnan(a.x) && std::isnan(b.x))) << i;
        }
        // Polygons have 3 to 6 corners, 4.5 on average, so 13500 go in per build; staying below
        // 12000 proves that over 1500 were welded.
        EXPECT_LT(grid.vertices.size(), 3000u * 4u) << "the input must weld a lot to be a test";
    }
}

TEST(MeshCreaterWeld, GridFollowsListsChangedDirectly) {
    MeshCreater m;
    m.AddVertex_({0, 0, 0});
    // This bypasses AddVertex_, so FindVertex has to notice that the public list changed, both
    // when it grows and when it is emptied below.
    m.vertices.push_back({1, 1, 1});
    EXPECT_EQ(m.FindVertex({1.001f, 1, 1}), 1);
    m.vertices.clear();
    m.indices.clear();
    EXPECT_EQ(m.FindVertex({0, 0, 0}), -1);
}

TEST(MeshCreaterNormals, SharedCornerGetsTheNormalisedSumOfUnitFaceNormals) {
    // A large triangle in the xy plane (normal +z) and a small one in the xz plane (normal +y)
    // share corner 0.
    std::vector<Vec3> v = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0.1f}};
    // Each face counts equally whatever its area: (0, 0, 1) + (0, 1, 0) normalises to about (0,
    // 0.707, 0.707). Weighting by area would tilt corner 0 almost wholly towards +z.
    std::vector<int32_t> idx = {0, 1, 2, 0, 3, 1};
    std::vector<Vec3> n = MeshCreater::GetNormals(v, idx);
    float d = std::sqrt(0.5f);
    EXPECT_NEAR(n[0].x, 0, 1e-6f);
    EXPECT_NEAR(n[0].y, d, 1e-6f);
    EXPECT_NEAR(n[0].z, d, 1e-6f);
    EXPECT_EQ(n[2], (Vec3{0, 0, 1}));
    EXPECT_EQ(n[3], (Vec3{0, 1, 0}));
}

TEST(MeshCreaterNormals, DegenerateTrianglesAndUnusedVerticesGetZero) {
    // The first three points lie on one line and the fourth belongs to no triangle. Both cases
    // have a zero-length sum, which must stay zero and not become NaN.
    std::vector<Vec3> v = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
    std::vector<Vec3> n = MeshCreater::GetNormals(v, {0, 1, 2});
    for (const Vec3& x : n) EXPECT_EQ(x, Vec3{});
    EXPECT_EQ(MeshCreater::GetNormal({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), Vec3{});
    EXPECT_EQ(MeshCreater::GetNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
}

TEST(MeshCreaterUVs, CubeMapsOntoTheSpriteRectangleClamped) {
    Rect r{0.25f, 0, 0.25f, 0.5f};
    struct Case {
        Vec3 p;
        Vec2 uv;
    };
    // Each coordinate is shifted by 0.5 and scaled into the rectangle, and z is ignored: x = 0
    // gives 0.25 + 0.5 * 0.25 = 0.375.
    const Case cases[] = {
        {{-0.5f, 0.5f, 0.3f}, {0.25f, 0.5f}},  // corner: (xMin, yMax)
        {{0, 0, -0.4f}, {0.375f, 0.25f}},      // centre of the cube, centre of the rectangle
        {{0.5f, -0.5f, 0}, {0.5f, 0}},
        {{0.9f, -2, 0}, {0.5f, 0}},  // beyond the cube: clamped to the rectangle
    };
    for (const Case& c : cases) {
        Vec2 uv = MeshCreater::GetUVs(c.p, r);
        EXPECT_FLOAT_EQ(uv.x, c.uv.x);
        EXPECT_FLOAT_EQ(uv.y, c.uv.y);
    }
}

TEST(MeshCreaterPush, MovesAlongTheNormalByTheOffset) {
    std::vector<Vec3> v = {{0.1f, 0.1f, 0.2f}, {0, 0, 0}};
    // The second vertex has a zero normal, as degenerate faces produce, and so stays where it is.
    MeshCreater::Push(v, {{0, 0, -1}, {0, 0, 0}}, 0.009f);
    EXPECT_FLOAT_EQ(v[0].z, 0.191f);
    EXPECT_EQ(v[1], Vec3{});
}

TEST(MeshCreaterToMesh, WritesNormalsUVsFromUnpushedPositionsAndTheTriangleList) {
    MeshCreater m;
    // A square in the plane z = 0.2 wound to face -z, covering the right half of the cube.
    m.AddPolygon({{0, -0.5f, 0.2f}, {0, 0.5f, 0.2f}, {0.5f, 0.5f, 0.2f}, {0.5f, -0.5f, 0.2f}});
    std::vector<Vec3> before = m.vertices;
    // With the full 0..1 rectangle a UV is just the position plus 0.5, and the push along -z takes
    // z from 0.2 to 0.191.
    std::shared_ptr<Mesh> mesh = m.ToMesh(nullptr, {0, 0, 1, 1}, 0.009f);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "Appliquel");
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(mesh->vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh->normals[i], (Vec3{0, 0, -1}));
        EXPECT_FLOAT_EQ(mesh->vertices[i].z, 0.191f);
        EXPECT_FLOAT_EQ(mesh->uv[i].x, before[i].x + 0.5f);
        EXPECT_FLOAT_EQ(mesh->uv[i].y, before[i].y + 0.5f);
    }
    EXPECT_FLOAT_EQ(mesh->bounds().center.z, 0.191f) << "bounds follow the new positions";
    EXPECT_EQ(m.vertices, before) << "the collector's lists stay as they were";
}

TEST(MeshCreaterToMesh, EmptyCollectorClearsThePassedMeshOrMakesAnEmptyOne) {
    MeshCreater m;
    auto old = std::make_shared<Mesh>();
    old->name = "kept";
    old->SetVertices({{1, 2, 3}});
    old->triangles = {0, 0, 0};
    std::shared_ptr<Mesh> same = m.ToMesh(old, {0, 0, 1, 1}, 0.01f);
    EXPECT_EQ(same, old);
    EXPECT_EQ(same->name, "kept");
    EXPECT_TRUE(same->vertices.empty());
    EXPECT_TRUE(same->triangles.empty());

    m.AddPolygon({{0, 0, 0}, {0.1f, 0, 0}});  // vertices, no triangle
    // The collector now holds one vertex but no index, and the mesh still comes out empty: having
    // triangles is what counts.
    std::shared_ptr<Mesh> fresh = m.ToMesh(nullptr, {0, 0, 1, 1}, 0.01f);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name, "Appliquel");
    EXPECT_TRUE(fresh->vertices.empty());
}
