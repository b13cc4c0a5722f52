// Plain value types for geometry and colour: vectors, rotations, matrices, boxes, planes.
// World up is +y, right +x, forward +z. Angles are radians unless a name says Deg.
#pragma once

#include <cmath>
#include <cstdint>

namespace rf {

constexpr float kPi = 3.1415927f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const Vec3&) const = default;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
};
inline Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Vec3i {
    int x = 0, y = 0, z = 0;
    Vec3i operator+(Vec3i o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3i operator-(Vec3i o) const { return {x - o.x, y - o.y, z - o.z}; }
    bool operator==(const Vec3i&) const = default;
};

// The small vector helpers are inline: decal building and physics call them per vertex.
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 v) {
    return std::sqrt(Dot(v, v));
}
inline float Distance(Vec3 a, Vec3 b) {
    return Length(a - b);
}
// Divides by the length when it exceeds 0.00001, else returns the zero vector.
inline Vec3 Normalize(Vec3 v) {
    float len = Length(v);
    return len > 0.00001f ? v / len : Vec3{};
}
inline Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}  // component-wise
// As std::min and std::max per component (the first argument wins ties and NaN).
inline Vec3 Min(Vec3 a, Vec3 b) {
    return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z};
}
inline Vec3 Max(Vec3 a, Vec3 b) {
    return {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}  // unclamped
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float LerpF(float a, float b, float t);  // factor clamped to 0..1

struct ColorRGBA {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const ColorRGBA&) const = default;
    static constexpr ColorRGBA white() { return {1, 1, 1, 1}; }
    static constexpr ColorRGBA black() { return {0, 0, 0, 1}; }
    static constexpr ColorRGBA red() { return {1, 0, 0, 1}; }
};
// Interpolates every channel; the factor is clamped to 0..1.
ColorRGBA Lerp(ColorRGBA a, ColorRGBA b, float t);

// Unit quaternion rotation.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    bool operator==(const Quat&) const = default;
};
Quat operator*(Quat a, Quat b);  // a after b
Vec3 operator*(Quat q, Vec3 v);
Quat Conjugate(Quat q);
// Inline: every placement change of a scene object normalises its rotation.
inline Quat NormalizeQ(Quat q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len == 1.0f) return q;  // the usual case, and dividing by 1 changes nothing
    if (len < 1e-12f) return Quat::identity();
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}
Quat AngleAxis(float radians, Vec3 axis);
// Qy(y) * Qx(x) * Qz(z): applied about z first, then x, then y. Radians.
Quat FromEuler(Vec3 radians);
Quat FromEulerDeg(Vec3 degrees);
// Inverse of FromEulerDeg; each angle in [0, 360).
Vec3 ToEulerDeg(Quat q);

// 4x4 matrix with column vectors: m[col][row]. A point maps as M * (p, 1) / w.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Mat4 identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    Vec3 MultiplyPoint(Vec3 p) const;     // with the division by w
    Vec3 MultiplyPoint3x4(Vec3 p) const;  // affine, no division
    Vec3 MultiplyVector(Vec3 v) const;    // no translation
    Mat4 Inverse() const;
    Vec3 GetColumn3(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
};
Mat4 operator*(const Mat4& a, const Mat4& b);  // maps by b first, then a

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float xMax() const { return x + width; }
    float yMin() const { return y; }
    float yMax() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

// Axis-aligned box: centre and half sizes.
struct Bounds {
    Vec3 center, extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    void Encapsulate(Vec3 p);
    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};
// Boxes that overlap or touch on all three axes intersect.
bool Intersects(const Bounds& a, const Bounds& b);
// The axis-aligned box around local mapped by m (an affine matrix).
Bounds Transformed(const Bounds& local, const Mat4& m);

struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Plane() = default;
    Plane(Vec3 n, float d) : normal(Normalize(n)), distance(d) {}
    Plane(Vec3 n, Vec3 point) : normal(Normalize(n)), distance(-Dot(Normalize(n), point)) {}
    // Strictly positive side: dot(normal, p) + distance > 0.
    bool GetSide(Vec3 p) const { return Dot(normal, p) + distance > 0; }
    float GetDistanceToPoint(Vec3 p) const { return Dot(normal, p) + distance; }
};

// A set of the 32 scene layers.
struct LayerMask {
    uint32_t value = 0xffffffffu;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
};

}  // namespace rf
