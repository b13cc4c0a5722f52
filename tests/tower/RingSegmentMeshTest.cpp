/*
 * Checks the meshes that BuildRingSegmentMesh makes from a set of parameters, without a scene. One
 * helper tests what has to hold for any such mesh, and the tests then measure the particular
 * shape: a sector, a closed column and a segment with its origin moved. The last test feeds
 * FromJson bad values and expects an error that names the parameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/Render.h"
#include "tower/RingSegmentMesh.h"

using namespace rf;

namespace {

// Every triangle indexes the mesh, is not degenerate, and winds counter-clockwise about the
// normals of its corners.
void ExpectSoundMesh(const Mesh& m) {
    // The sizes and index ranges are asserted before the vectors are indexed. A failed ASSERT
    // leaves this helper only; the calling test carries on.
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    ASSERT_EQ(m.uv.size(), m.vertices.size());
    ASSERT_EQ(m.triangles.size() % 3, 0u);
    ASSERT_FALSE(m.triangles.empty());
    for (size_t i = 0; i < m.triangles.size(); i += 3) {
        int a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
        for (int k : {a, b, c}) ASSERT_TRUE(k >= 0 && k < static_cast<int>(m.vertices.size()));
        // The cross product of two edges points to the side from which a, b, c run
        // counter-clockwise. A positive dot product with the corner's normal means that the face
        // looks the way it is lit.
        Vec3 n = Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (Length(n) < 1e-9f) continue;  // the centre of a disc
        EXPECT_GT(Dot(n, m.normals[a]), 0) << "triangle " << i / 3;
    }
    for (const Vec3& n : m.normals) EXPECT_NEAR(Length(n), 1, 1e-4f);
}

}  // namespace

TEST(RingSegmentMesh, SectorSpansItsRadiiHeightAndAngle) {
    RingSegmentParams p;
    p.innerRadius = 0.45f;
    p.outerRadius = 1.25f;
    p.height = 0.16f;
    p.sweepDeg = 45;
    p.gapDeg = 3;
    auto m = BuildRingSegmentMesh(p);
    ExpectSoundMesh(*m);
    // The gap is taken off the sweep: 45 - 3 = 42 degrees, so the segment reaches 21 degrees to
    // either side of its middle.
    float half = (45 - 3) / 2.0f * kDeg2Rad;
    for (const Vec3& v : m->vertices) {
        float r = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_GE(r, 0.45f - 1e-4f);
        EXPECT_LE(r, 1.25f + 1e-4f);
        // atan2(x, z) measures the angle from +z, where the middle of the segment lies.
        EXPECT_LE(std::fabs(std::atan2(v.x, v.z)), half + 1e-4f);
        EXPECT_GE(v.y, -0.16f - 1e-5f);
        EXPECT_LE(v.y, 1e-5f);
    }
    EXPECT_NEAR(m->bounds().max().y, 0, 1e-5f) << "the top face is at the ring's height";
}

TEST(RingSegmentMesh, ClosedDiscIsAColumn) {
    RingSegmentParams p;
    p.innerRadius = 0;
    p.outerRadius = 0.4f;
    p.height = 2;
    // A top of 1 with a height of 2 centres the column on its origin, from -1 to 1. The full sweep
    // without a gap closes it.
    p.top = 1;
    p.sweepDeg = 360;
    p.gapDeg = 0;
    p.bevel = 0;
    p.arcSteps = 24;
    auto m = BuildRingSegmentMesh(p);
    ExpectSoundMesh(*m);
    EXPECT_NEAR(m->bounds().min().y, -1, 1e-5f);
    EXPECT_NEAR(m->bounds().max().y, 1, 1e-5f);
    // Extents are half sizes. A step is 360 / 24 = 15 degrees, so a corner falls on the x axis and
    // the full radius is reached there.
    EXPECT_NEAR(m->bounds().extents.x, 0.4f, 1e-3f);
}

TEST(RingSegmentMesh, OriginRadiusMovesTheOriginOutAlongTheMiddle) {
    for (bool zDown : {false, true}) {
        RingSegmentParams p;
        p.zDown = zDown;
        auto onAxis = BuildRingSegmentMesh(p);
        p.originRadius = 0.85f;
        auto centred = BuildRingSegmentMesh(p);
        ASSERT_EQ(centred->vertices.size(), onAxis->vertices.size());
        // Angle 0 points along +z upright and along +y in the tilted frame.
        Vec3 out = zDown ? Vec3{0, 0.85f, 0} : Vec3{0, 0, 0.85f};
        // Adding the offset back must give the old vertices in the same order, so moving the
        // origin changes neither the shape nor the triangles.
        for (size_t i = 0; i < onAxis->vertices.size(); ++i)
            EXPECT_NEAR(Distance(centred->vertices[i] + out, onAxis->vertices[i]), 0, 1e-5f)
                << "vertex " << i;
        EXPECT_EQ(centred->triangles, onAxis->triangles);
    }
    EXPECT_FLOAT_EQ(
        RingSegmentParams::FromJson(Json::parse(R"({"originRadius": 0.8})")).originRadius, 0.8f);
}

TEST(RingSegmentMesh, ImpossibleShapesNameTheParameter) {
    // Each entry sets one key and leaves the rest at their defaults. An inner radius of 1.3 is
    // reported as outerRadius, because the rule that fails compares the two. The last ones cover a
    // fraction where a whole number is needed, an unknown key and a value of the wrong type.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"innerRadius": 1.3})", "outerRadius"},
        {R"({"height": 0})", "height"},
        {R"({"sweepDeg": 400})", "sweepDeg"},
        {R"({"gapDeg": 40})", "gapDeg"},
        {R"({"bevel": 0.5})", "bevel"},
        {R"({"arcSteps": 0})", "arcSteps"},
        {R"({"arcSteps": 2.5})", "arcSteps"},
        {R"({"radius": 1})", "radius"},
        {R"({"height": "tall"})", "height"},
    };
    for (auto [text, name] : cases) {
        try {
            RingSegmentParams::FromJson(Json::parse(text));
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the remaining cases.
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}
