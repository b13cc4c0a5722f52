/*
 * Pins down the conventions of the vector, quaternion, matrix, colour, plane and box code.
 * Rotations are checked against plain sine and cosine formulas or by what they do to the axes, and
 * products must apply their right operand first. The other tests fix the edges where callers could
 * be surprised: gimbal lock, a matrix with no inverse, vectors too short to normalise, factors
 * outside 0 to 1, and boxes that only touch. Most comparisons go through ExpectNear with a
 * tolerance; NormalizeQ is compared bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Math.h"

using namespace rf;

namespace {

constexpr float kEps = 1e-4f;

// The tolerance is absolute and applies to each component, so tests with tiny or large values pass
// their own.
void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two rotations are the same when they move the three axes to the same places.
void ExpectSameRotation(Quat a, Quat b, float eps = 1e-3f) {
    // Comparing the components of the quaternions would be too strict, since q and -q are the same
    // rotation.
    for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()})
        ExpectNear(a * axis, b * axis, eps);
}

// RotX, RotY and RotZ are the reference for the Euler tests, written without quaternions. A turn
// of +90 takes y to z here, z to x in RotY and x to y in RotZ.
Vec3 RotX(Vec3 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
Vec3 RotY(Vec3 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}
Vec3 RotZ(Vec3 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

}  // namespace

TEST(MathTest, EulerTurnsAboutZThenXThenY) {
    // Each case checks the order with angles where another order gives another result.
    struct Case {
        Vec3 deg;
        Vec3 v;
    } cases[] = {
        {{90, 90, 0}, {0, 0, 1}},
        {{90, 0, 90}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}},
        {{30, -50, 70}, {0.3f, -0.5f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "angles " << c.deg.x << " " << c.deg.y << " " << c.deg.z);
        // First row: z turns by 0, x by 90 takes (0,0,1) to (0,-1,0), and y leaves that alone.
        // With y before x the result would be (1,0,0).
        Vec3 expected = RotY(RotX(RotZ(c.v, c.deg.z), c.deg.x), c.deg.y);
        ExpectNear(FromEulerDeg(c.deg) * c.v, expected);
        ExpectNear(FromEuler(c.deg * kDeg2Rad) * c.v, expected);
    }
}

TEST(MathTest, ToEulerDegGivesBackTheAnglesInZeroTo360) {
    // Angles come back wrapped into one turn: -45 as 315, 730 as 10. Each x here lies within 90
    // degrees of 0; beyond that another set of angles describes the same rotation and the input
    // would not return.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 200, -45}, {30, 200, 315}},
        {{-60, -10, 170}, {300, 350, 170}},
        {{89, 45, 10}, {89, 45, 10}},
        {{10, 370, 730}, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << c.in.x << " " << c.in.y << " " << c.in.z);
        Vec3 got = ToEulerDeg(FromEulerDeg(c.in));
        ExpectNear(got, c.out, 2e-3f);
        for (float a : {got.x, got.y, got.z}) {
            EXPECT_GE(a, 0.0f);
            // 360 itself must not appear. Adding 360 to a tiny negative angle such as -0.000001
            // rounds to exactly 360 in a float.
            EXPECT_LT(a, 360.0f);
        }
    }
}

TEST(MathTest, ToEulerDegKeepsTheRotationAtGimbalLockAndBeyond) {
    // At x = +-90 degrees y and z turn about the same axis; the angles are not unique but
    // must still describe the same rotation. Past 90 the angles differ from the input.
    Vec3 cases[] = {{90, 30, 20}, {-90, 30, 20}, {90, -170, 100},
                    {270, 10, 0}, {120, 40, 60}, {-135, 5, -80}};
    for (Vec3 in : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << in.x << " " << in.y << " " << in.z);
        Quat q = FromEulerDeg(in);
        // Compares the rotations and not the angles, which may differ from the input here.
        ExpectSameRotation(FromEulerDeg(ToEulerDeg(q)), q);
    }
    Vec3 locked = ToEulerDeg(FromEulerDeg({90, 30, 20}));
    // At the lock z is reported as 0 and y carries both turns, here 30 - 20 = 10. The tolerance is
    // wide because the sine is flat near 90: one float step below 1 is already about 0.02 degrees
    // away.
    EXPECT_NEAR(locked.x, 90, 0.05f);
    EXPECT_EQ(locked.z, 0);
}

TEST(MathTest, QuatProductAppliesTheRightOperandFirst) {
    Quat a = AngleAxis(kPi / 2, Vec3::up());
    Quat b = AngleAxis(kPi / 2, Vec3::right());
    Vec3 v{0, 0, 1};
    // The order shows in where v ends: b first moves it onto the y axis, where a leaves it; a
    // first would move it onto the x axis, where b leaves it.
    ExpectNear((a * b) * v, a * (b * v));
    // The conjugate undoes a rotation only because a has unit length.
    ExpectNear(Conjugate(a) * (a * v), v);
}

TEST(MathTest, Mat4MapsColumnVectorsAndProductAppliesRightFirst) {
    Mat4 move = Mat4::TRS({1, 2, 3}, Quat::identity(), Vec3::one());
    Mat4 turn = Mat4::TRS({}, AngleAxis(kPi / 2, Vec3::up()), Vec3::one());
    Vec3 p{1, 0, 0};
    // Turning (1,0,0) a quarter about y gives (0,0,-1); then the move.
    ExpectNear((move * turn).MultiplyPoint(p), {1, 2, 2});
    ExpectNear((turn * move).MultiplyPoint(p), turn.MultiplyPoint(move.MultiplyPoint(p)));
    // The move comes first: (1,0,0) becomes (2,2,3), and the quarter turn about y sends x to -z
    // and z to x, giving (3,2,-2).
    ExpectNear((turn * move).MultiplyPoint(p), {3, 2, -2});
    // Translation sits in the fourth column; directions ignore it.
    EXPECT_EQ(move.m[3][0], 1);
    // m is indexed by column, then row, so column 3 holds the whole translation.
    EXPECT_EQ(move.GetColumn3(3), (Vec3{1, 2, 3}));
    ExpectNear(move.MultiplyVector(p), p);
}

TEST(MathTest, Mat4MultiplyPointDividesByW) {
    // A new Mat4 is the identity, so this one entry makes w depend on z. For (2,4,1) w is 2 and
    // MultiplyPoint halves each coordinate, while MultiplyPoint3x4 leaves w out.
    Mat4 m;
    m.m[2][3] = 1;  // w = z + 1
    ExpectNear(m.MultiplyPoint({2, 4, 1}), {1, 2, 0.5f});
    ExpectNear(m.MultiplyPoint3x4({2, 4, 1}), {2, 4, 1});
}

TEST(MathTest, Mat4InverseUndoesTheMatrix) {
    // The scale differs on each axis, so transposing the rotation part would not be enough to
    // invert this.
    Mat4 m = Mat4::TRS({3, -1, 2}, FromEulerDeg({20, 75, -30}), {2, 0.5f, 3});
    Mat4 id = m * m.Inverse();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(id.m[c][r], c == r ? 1 : 0, 1e-5f) << c << "," << r;
    Vec3 p{0.5f, 7, -4};
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p);

    // A scale of 0 on y flattens space and leaves no inverse. Inverse answers with all zeros
    // rather than infinities or NaN.
    Mat4 flat = Mat4::TRS({1, 1, 1}, Quat::identity(), {1, 0, 1});
    Mat4 inv = flat.Inverse();
    for (auto& col : inv.m)
        for (float v : col) EXPECT_EQ(v, 0);
}

TEST(MathTest, NormalizeTurnsVectorsShorterThanTheThresholdToZero) {
    // The threshold is a length of 0.00001: 0.0000101 still becomes a unit vector and 0.0000099
    // becomes zero. The row with two components of 0.000005 has a length of about 0.0000071.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},     {{0.00002f, 0, 0}, {1, 0, 0}},
        {{0, -0.000011f, 0}, {0, -1, 0}}, {{0.0000101f, 0, 0}, {1, 0, 0}},
        {{0.0000099f, 0, 0}, {0, 0, 0}},  {{0.000005f, 0.000005f, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.in.x << " " << c.in.y << " " << c.in.z);
        ExpectNear(Normalize(c.in), c.out, 1e-6f);
    }
}

// A quaternion comes out of NormalizeQ as each component divided by its length, bit for bit
// (a unit one unchanged); one of no length is the identity.
TEST(MathTest, NormalizeQDividesByTheLength) {
    const Quat cases[] = {
        {0, 0, 0, 1},
        NormalizeQ({0.1f, 0.2f, 0.3f, 0.9f}),
        {0.5f, 0.5f, 0.5f, 0.5f},
        {0.1f, 0.2f, 0.3f, 0.9f},
        {0, 0, 3, 4},
        {-0.0f, 1e-3f, 0, -2},
        {0, 0, 0.6f, 0.8001f},  // nearly a unit one
    };
    for (const Quat& q : cases) {
        float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Multiplying by 1 / len, or adding the squares in another order, could change the last
        // bit and fail the comparison below.
        Quat want{q.x / len, q.y / len, q.z / len, q.w / len};
        Quat got = NormalizeQ(q);
        SCOPED_TRACE(::testing::Message()
                     << "input " << q.x << " " << q.y << " " << q.z << " " << q.w);
        // memcmp also tells -0.0 from 0.0, which == does not.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << got.x << " " << got.y << " " << got.z << " " << got.w;
    }
    // Dividing by a length of 0 would give NaN in every component.
    EXPECT_EQ(NormalizeQ({0, 0, 0, 0}), Quat::identity());
}

TEST(MathTest, ColourLerpClampsItsFactor) {
    ColorRGBA a{0, 0.2f, 1, 1}, b{1, 0.6f, 0, 0};
    struct Case {
        float t;
        ColorRGBA out;
    } cases[] = {
        {-1, a}, {0, a}, {0.5f, {0.5f, 0.4f, 0.5f, 0.5f}}, {1, b}, {3, b},
    };
    for (const Case& c : cases) {
        ColorRGBA got = Lerp(a, b, c.t);
        EXPECT_NEAR(got.r, c.out.r, 1e-6f) << "t " << c.t;
        EXPECT_NEAR(got.g, c.out.g, 1e-6f) << "t " << c.t;
        EXPECT_NEAR(got.b, c.out.b, 1e-6f) << "t " << c.t;
        EXPECT_NEAR(got.a, c.out.a, 1e-6f) << "t " << c.t;
    }
    // LerpF clamps as well: unclamped, 1.5 would give 5.
    EXPECT_FLOAT_EQ(LerpF(2, 4, 1.5f), 4);
    ExpectNear(Lerp(Vec3{0, 0, 0}, Vec3{2, 0, 0}, 1.5f), {3, 0, 0});  // vectors do not clamp
}

TEST(MathTest, PlanePositiveSideIsStrict) {
    // The arguments are a normal of any length and a point on the plane. distance is minus the dot
    // product of the unit normal and that point, so a point's height above the plane is normal ·
    // point + distance: 3 - 1 = 2 for y = 3.
    Plane p(Vec3{0, 2, 0}, Vec3{0, 1, 0});  // y = 1, normal normalised to +y
    EXPECT_FLOAT_EQ(p.normal.y, 1);
    EXPECT_FLOAT_EQ(p.distance, -1);
    EXPECT_FALSE(p.GetSide({5, 1, -3}));  // on the plane
    EXPECT_TRUE(p.GetSide({0, 1.001f, 0}));
    EXPECT_FALSE(p.GetSide({0, 0.999f, 0}));
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({0, 3, 0}), 2);
}

TEST(MathTest, BoundsThatTouchIntersect) {
    // A box is its centre and half its size, so this one runs from -1 to 1 and a box of the same
    // size touches it when the centres are 2 apart.
    Bounds a{{0, 0, 0}, {1, 1, 1}};
    struct Case {
        const char* what;
        Bounds b;
        bool hit;
    } cases[] = {
        {"overlap", {{1.5f, 0, 0}, {1, 1, 1}}, true},
        {"touching faces", {{2, 0, 0}, {1, 1, 1}}, true},
        {"touching corner", {{2, 2, 2}, {1, 1, 1}}, true},
        {"gap on x", {{2.01f, 0, 0}, {1, 1, 1}}, false},
        {"overlap on x, gap on z", {{0.5f, 0, -2.5f}, {1, 1, 1}}, false},
        {"inside", {{0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Intersects(a, c.b), c.hit) << c.what;
        EXPECT_EQ(Intersects(c.b, a), c.hit) << c.what;
    }
}

TEST(MathTest, EncapsulateGrowsTheBoxToThePoint) {
    Bounds b{{0, 0, 0}, {1, 1, 1}};
    // Only the sides the point lies beyond move. The centre has to shift along with the half size:
    // to (1, -0.5, 0) with (2, 1.5, 1).
    b.Encapsulate({3, -2, 0});
    ExpectNear(b.min(), {-1, -2, -1});
    ExpectNear(b.max(), {3, 1, 1});
}
