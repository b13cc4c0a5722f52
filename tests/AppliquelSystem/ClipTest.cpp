#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "AppliquelSystem/DecalPoygonUtils.h"

using namespace rf;

namespace {

void ExpectPoints(const std::vector<Vec3>& got, const std::vector<Vec3>& want, float tol = 1e-6f) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
        EXPECT_NEAR(got[i].z, want[i].z, tol) << "point " << i;
    }
}

}  // namespace

TEST(ClipPlanes, KeepStrictlyInsideTheirHalfOfTheCube) {
    struct Case {
        const Plane* plane;
        Vec3 inside, onFace;
    };
    const Case cases[] = {
        {&DecalPoygonUtils::Right, {-0.49f, 0, 0}, {-0.5f, 0, 0}},
        {&DecalPoygonUtils::Left, {0.49f, 0, 0}, {0.5f, 0, 0}},
        {&DecalPoygonUtils::Top, {0, -0.49f, 0}, {0, -0.5f, 0}},
        {&DecalPoygonUtils::Bottom, {0, 0.49f, 0}, {0, 0.5f, 0}},
        {&DecalPoygonUtils::Front, {0, 0, -0.49f}, {0, 0, -0.5f}},
        {&DecalPoygonUtils::Back, {0, 0, 0.49f}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.plane->GetSide(c.inside));
        EXPECT_FALSE(c.plane->GetSide(c.onFace)) << "a point on the face is outside";
        EXPECT_FALSE(c.plane->GetSide(c.onFace * 1.1f));
    }
}

TEST(ClipTriangle, InsideComesThroughUnchanged) {
    std::vector<Vec3> tri = {{-0.4f, -0.3f, 0.1f}, {0.3f, 0.2f, -0.2f}, {0.1f, 0.45f, 0.4f}};
    EXPECT_EQ(DecalPoygonUtils::Clip(tri), tri);
}

TEST(ClipTriangle, WhollyOutsideGivesNothing) {
    const std::vector<std::vector<Vec3>> outside = {
        {{0, 0, 0.6f}, {0.2f, 0, 0.7f}, {0, 0.2f, 0.9f}},     // beyond z = 0.5
        {{-0.7f, 0, 0}, {-0.6f, 0.1f, 0}, {-0.9f, 0.2f, 0}},  // beyond x = -0.5
        {{0, 0.5f, 0}, {0.2f, 0.5f, 0}, {0, 0.5f, 0.2f}},     // lying on the face y = 0.5
        {},
    };
    for (const auto& poly : outside) EXPECT_TRUE(DecalPoygonUtils::Clip(poly).empty());
}

TEST(ClipTriangle, OneCornerOutsideGivesAQuadInWindingOrder) {
    std::vector<Vec3> tri = {{0, 0, 0}, {0.8f, 0, 0}, {0, 0.2f, 0}};
    // Start corner, the crossing on its way out, the crossing on the way back, the last corner.
    ExpectPoints(DecalPoygonUtils::Clip(tri),
                 {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.075f, 0}, {0, 0.2f, 0}});
}

TEST(ClipTriangle, CornerOnAFaceIsReplacedByTheCrossingsThatMeetIt) {
    // (0.5, 0, 0) lies on the x = 0.5 face, so it counts as outside; both edges at it cross
    // the face exactly there.
    std::vector<Vec3> tri = {{0.5f, 0, 0}, {0, 0.2f, 0}, {0, -0.2f, 0}};
    ExpectPoints(DecalPoygonUtils::Clip(tri),
                 {{0.5f, 0, 0}, {0, 0.2f, 0}, {0, -0.2f, 0}, {0.5f, 0, 0}});
}

TEST(ClipTriangle, FacesAreCutInTheirFixedOrder) {
    // Crosses x = -0.5 and y = 0.5: the Right pass comes first, so its crossings lead.
    std::vector<Vec3> tri = {{-0.8f, 0, 0}, {0, 0, 0}, {0, 0.8f, 0}};
    std::vector<Vec3> afterRight = DecalPoygonUtils::Clip(tri, DecalPoygonUtils::Right);
    ExpectPoints(afterRight, {{-0.5f, 0, 0}, {0, 0, 0}, {0, 0.8f, 0}, {-0.5f, 0.3f, 0}});
    std::vector<Vec3> afterBottom = DecalPoygonUtils::Clip(afterRight, DecalPoygonUtils::Bottom);
    ExpectPoints(afterBottom,
                 {{-0.5f, 0, 0}, {0, 0, 0}, {0, 0.5f, 0}, {-0.3f, 0.5f, 0}, {-0.5f, 0.3f, 0}});
    ExpectPoints(DecalPoygonUtils::Clip(tri), afterBottom);
}

TEST(PlaneLineCast, MeetsThePlaneAlongTheLineOrStaysAtTheStart) {
    const Plane& left = DecalPoygonUtils::Left;  // x = 0.5
    ExpectPoints({DecalPoygonUtils::PlaneLineCast(left, {0, 0, 0}, {2, 2, 0})}, {{0.5f, 0.5f, 0}});
    // Beyond the segment: the line, not the segment, is intersected.
    ExpectPoints({DecalPoygonUtils::PlaneLineCast(left, {0, 0, 0}, {0.1f, 0.1f, 0})},
                 {{0.5f, 0.5f, 0}});
    // Coinciding ends (closer than 0.00001) have no direction: the start comes back.
    ExpectPoints({DecalPoygonUtils::PlaneLineCast(left, {0.2f, 0, 0}, {0.200001f, 0, 0})},
                 {{0.2f, 0, 0}}, 0);
    // Parallel to the plane: no crossing, the start comes back.
    ExpectPoints({DecalPoygonUtils::PlaneLineCast(left, {0.2f, 0, 0}, {0.2f, 1, 0})},
                 {{0.2f, 0, 0}}, 0);
}

TEST(ClipTriangle, FixedBufferPathMatchesTheListPath) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> coord(-1.2f, 1.2f);
    DecalPoygonUtils::ClippedTriangle out;
    int nonEmpty = 0;
    for (int i = 0; i < 5000; ++i) {
        Vec3 a{coord(gen), coord(gen), coord(gen)}, b{coord(gen), coord(gen), coord(gen)},
            c{coord(gen), coord(gen), coord(gen)};
        if (i % 5 == 0) b = {0.5f, b.y, b.z};  // corners on faces too
        std::vector<Vec3> want = DecalPoygonUtils::Clip({a, b, c});
        DecalPoygonUtils::ClipTriangle(a, b, c, out);
        ASSERT_EQ(static_cast<size_t>(out.count), want.size());
        for (int k = 0; k < out.count; ++k)
            ASSERT_EQ(out.points[static_cast<size_t>(k)], want[static_cast<size_t>(k)]);
        nonEmpty += out.count > 0;
    }
    EXPECT_GT(nonEmpty, 500);  // the sample does reach the cube
}

TEST(ClipTriangle, ShortcutsAgreeWithTheSixPassesNextToTheFaces) {
    // Corners on the faces, a few units in the last place off them, or anywhere: where the
    // early passes' rounding decides what is left. A shortcut that called "all corners beyond
    // one face" empty would be wrong on some of these (counted, so the sample is known to
    // reach them).
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> kind(0, 9), ulps(-3, 3), sign(0, 1);
    std::uniform_real_distribution<float> any(-0.9f, 0.9f);
    auto coord = [&]() {
        int k = kind(gen);
        if (k < 4) return any(gen);
        float v = sign(gen) ? 0.5f : -0.5f;
        if (k >= 8) {
            for (int u = ulps(gen); u != 0; u += u > 0 ? -1 : 1)
                v = std::nextafter(v, u > 0 ? 2.0f : -2.0f);
        }
        return v;
    };
    DecalPoygonUtils::ClippedTriangle out;
    int naiveWrong = 0, culled = 0;
    for (int i = 0; i < 200000; ++i) {
        Vec3 a{coord(), coord(), coord()}, b{coord(), coord(), coord()},
            c{coord(), coord(), coord()};
        std::vector<Vec3> want = DecalPoygonUtils::Clip({a, b, c});
        if (DecalPoygonUtils::OutsideCube(a, b, c)) {
            ++culled;
            ASSERT_TRUE(want.empty()) << i;
        }
        unsigned all = DecalPoygonUtils::Outcode(a) & DecalPoygonUtils::Outcode(b) &
                       DecalPoygonUtils::Outcode(c);
        naiveWrong += all != 0 && !want.empty();
        DecalPoygonUtils::ClipTriangle(a, b, c, out);
        ASSERT_EQ(static_cast<size_t>(out.count), want.size()) << i;
        for (int k = 0; k < out.count; ++k)
            ASSERT_EQ(out.points[static_cast<size_t>(k)], want[static_cast<size_t>(k)]) << i;
    }
    EXPECT_GT(culled, 1000);
    EXPECT_GT(naiveWrong, 0)
        << "no case where the early passes leave a sliver: the sample misses the hard cases";
}

TEST(ClipTriangle, CornersBeyondOneFaceByTheMarginClipToNothing) {
    // All three corners beyond one face by a multiple of the margin, the other coordinates
    // spread so that the earlier passes cut them: wherever BeyondOneFace answers yes, the six
    // passes must give nothing, and ClipTriangle must agree with them either way.
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> pickFace(0, 5);
    std::uniform_real_distribution<float> spread(-3, 3), depth(0, 1);
    const float factors[] = {0.5f, 0.99f, 1.01f, 2, 50};
    DecalPoygonUtils::ClippedTriangle out;
    int beyond = 0, near = 0;
    for (int i = 0; i < 50000; ++i) {
        int face = pickFace(gen), axis = face >> 1;
        float side = (face & 1) ? 1.0f : -1.0f;
        Vec3 v[3];
        for (Vec3& p : v) p = {spread(gen), spread(gen), spread(gen)};
        // The largest coordinate off the face's axis; the ones on it (about 0.5) are smaller
        // but for the rarest samples.
        float size = 0;
        for (const Vec3& p : v)
            for (int k = 0; k < 3; ++k)
                if (k != axis) size = std::max(size, std::fabs(p[k]));
        float margin = DecalPoygonUtils::kBeyondMargin * (1 + size) * factors[i % 5];
        // One corner just past the margin, the others deeper.
        for (int k = 0; k < 3; ++k)
            v[k][axis] = side * (0.5f + margin + (k == 0 ? 0 : depth(gen) * 0.1f));
        unsigned all = DecalPoygonUtils::Outcode(v[0]) & DecalPoygonUtils::Outcode(v[1]) &
                       DecalPoygonUtils::Outcode(v[2]);
        std::vector<Vec3> want = DecalPoygonUtils::Clip({v[0], v[1], v[2]});
        bool says = DecalPoygonUtils::BeyondOneFace(v[0], v[1], v[2], all);
        if (says) {
            ASSERT_TRUE(want.empty()) << i;
        }
        // Where no other face has all three corners beyond it, the chosen face decides.
        if ((all & 63 & ~(1u << face)) == 0) {
            beyond += says && factors[i % 5] > 1;
            near += !says && factors[i % 5] < 1;
        }
        DecalPoygonUtils::ClipTriangle(v[0], v[1], v[2], out);
        ASSERT_EQ(static_cast<size_t>(out.count), want.size()) << i;
        for (int k = 0; k < out.count; ++k)
            ASSERT_EQ(out.points[static_cast<size_t>(k)], want[static_cast<size_t>(k)]) << i;
    }
    EXPECT_GT(beyond, 15000);  // most samples of the margin's factors above 1
    EXPECT_GT(near, 10000);    // and below it, left to the passes
}
