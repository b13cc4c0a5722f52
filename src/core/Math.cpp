/*
 * Turns Euler angles into quaternions, quaternions into matrices, and uses those to map points,
 * directions and boxes; ToEulerDeg and Inverse go back the other way. Apart from Encapsulate,
 * which changes its own box, the functions only compute a result from their arguments, so they can
 * be called in any order. They share one convention, right operand applied first and matrices
 * stored as m[col][row], and changing it in one function would break the others.
 */
#include "core/Math.h"

#include <algorithm>

namespace rf {

float Clamp(float v, float lo, float hi) {
    // A NaN fails both comparisons and comes back as NaN.
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float LerpF(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

ColorRGBA Lerp(ColorRGBA a, ColorRGBA b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    // Expands q * v * conjugate(q) into two cross products, which holds only for a unit q. A
    // quarter turn about y has u = (0, 0.707, 0) and w = 0.707; for v = (0, 0, 1), t is (1.414, 0,
    // 0), and the sum (0, 0, 1) + (1, 0, 0) + (0, 0, -1) gives (1, 0, 0), so forward turns to
    // right.
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quat Conjugate(Quat q) {
    // This equals the inverse rotation only while q has unit length.
    return {-q.x, -q.y, -q.z, q.w};
}

Quat AngleAxis(float radians, Vec3 axis) {
    Vec3 n = Normalize(axis);
    // Normalize returns zero for a axis too short to have a direction; going on would give a
    // quaternion that is not unit length.
    if (n == Vec3{}) return Quat::identity();
    float s = std::sin(radians * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

Quat FromEuler(Vec3 r) {
    return AngleAxis(r.y, Vec3::up()) * AngleAxis(r.x, Vec3::right()) *
           AngleAxis(r.z, Vec3::forward());
}

Quat FromEulerDeg(Vec3 d) {
    return FromEuler(d * kDeg2Rad);
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder such as -0.000001 rounds to exactly 360 when 360 is added, which
    // would break the half-open range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 ToEulerDeg(Quat q) {
    q = NormalizeQ(q);
    // Rotation matrix entries of R = Ry * Rx * Rz (row, column).
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // m12 is -sin(x). Rounding can push it just past 1, where asin would return NaN.
    float sx = Clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // m02 and m22 both carry the factor cos(x), as do m10 and m11. Beyond about 89.7 degrees they
    // are nearly zero, and atan2 would mostly read rounding noise.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {  // gimbal lock: put the whole turn into y
        // Only a combination of y and z is left to recover here: x = 90, y = 30, z = 10 comes back
        // as x = 90, y = 20, z = 0, the same rotation.
        y = std::atan2(-m20, m00);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 out;
    // The columns are the scaled axes after rotation, so a point is scaled first, then rotated,
    // then moved by t.
    Vec3 cx = r * Vec3{s.x, 0, 0};
    Vec3 cy = r * Vec3{0, s.y, 0};
    Vec3 cz = r * Vec3{0, 0, s.z};
    out.m[0][0] = cx.x;
    out.m[0][1] = cx.y;
    out.m[0][2] = cx.z;
    out.m[0][3] = 0;
    out.m[1][0] = cy.x;
    out.m[1][1] = cy.y;
    out.m[1][2] = cy.z;
    out.m[1][3] = 0;
    out.m[2][0] = cz.x;
    out.m[2][1] = cz.y;
    out.m[2][2] = cz.z;
    out.m[2][3] = 0;
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    out.m[3][3] = 1;
    return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
    float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
    float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
    float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    // A w of 0 has no finite point, so the undivided coordinates are returned instead of
    // infinities.
    if (w != 1.0f && w != 0.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k][row] * b.m[c][k];
            r.m[c][row] = s;
        }
    return r;
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion on the flattened column-major array.
    float a[16], inv[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) a[c * 4 + r] = m[c][r];
    // The cofactors are stored already transposed, so dividing by the determinant is all that
    // remains.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 out;
    // Only an exact zero is refused: a uniform scale of 0.001 has a determinant near 1e-9 and must
    // still invert.
    if (det == 0.0f) {  // singular (a zero scale): nothing sensible to return
        for (auto& col : out.m)
            for (float& v : col) v = 0;
        return out;
    }
    float invDet = 1.0f / det;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out.m[c][r] = inv[c * 4 + r] * invDet;
    return out;
}

// The box grows from what it already covers, so a default one, a point at the origin, keeps the
// origin inside.
void Bounds::Encapsulate(Vec3 p) {
    *this = FromMinMax(Min(min(), p), Max(max(), p));
}

bool Intersects(const Bounds& a, const Bounds& b) {
    Vec3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y &&
           amin.z <= bmax.z && amax.z >= bmin.z;
}

}  // namespace rf

namespace rf {

Bounds Transformed(const Bounds& local, const Mat4& m) {
    Bounds out{m.MultiplyPoint3x4(local.center), {}};
    // Extents of the mapped box: |M| * local extents.
    for (int r = 0; r < 3; ++r) {
        float e = 0;
        // Absolute values stop opposite signs from cancelling. Half sizes of 1 turned 45 degrees
        // about y give 0.707 + 0.707 = 1.414 along x and z.
        for (int c = 0; c < 3; ++c) e += std::fabs(m.m[c][r]) * local.extents[c];
        out.extents[r] = e;
    }
    return out;
}

}  // namespace rf
