#include "AppliquelSystem/DecalPoygonUtils.h"

#include <algorithm>
#include <cmath>

namespace rf {

const Plane DecalPoygonUtils::Right{{1, 0, 0}, 0.5f};
const Plane DecalPoygonUtils::Left{{-1, 0, 0}, 0.5f};
const Plane DecalPoygonUtils::Top{{0, 1, 0}, 0.5f};
const Plane DecalPoygonUtils::Bottom{{0, -1, 0}, 0.5f};
const Plane DecalPoygonUtils::Front{{0, 0, 1}, 0.5f};
const Plane DecalPoygonUtils::Back{{0, 0, -1}, 0.5f};

namespace {
const Plane* const kOrder[6] = {&DecalPoygonUtils::Right, &DecalPoygonUtils::Left,
                                &DecalPoygonUtils::Top,   &DecalPoygonUtils::Bottom,
                                &DecalPoygonUtils::Front, &DecalPoygonUtils::Back};
}

Vec3 DecalPoygonUtils::PlaneLineCast(const Plane& plane, Vec3 a, Vec3 b) {
    Vec3 d = Normalize(b - a);
    float s = Dot(d, plane.normal);
    // t is a distance along the unit direction d, not a fraction of the segment.
    float t = s == 0 ? 0 : (-Dot(a, plane.normal) - plane.distance) / s;
    return a + d * t;
}

int DecalPoygonUtils::ClipPass(const Vec3* in, int n, const Plane& plane, Vec3* out) {
    if (n <= 0) return 0;
    // Each corner's side is needed for the edge it starts and the edge it ends: found once.
    bool firstIn = plane.GetSide(in[0]);
    bool aIn = firstIn;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        Vec3 a = in[i];
        int j = i + 1 == n ? 0 : i + 1;
        bool bIn = j == 0 ? firstIn : plane.GetSide(in[j]);
        if (aIn) out[count++] = a;
        if (aIn != bIn) out[count++] = PlaneLineCast(plane, a, in[j]);
        aIn = bIn;
    }
    return count;
}

std::vector<Vec3> DecalPoygonUtils::Clip(const std::vector<Vec3>& poly, const Plane& plane) {
    std::vector<Vec3> out(poly.size() * 2);
    out.resize(static_cast<size_t>(
        ClipPass(poly.data(), static_cast<int>(poly.size()), plane, out.data())));
    return out;
}

std::vector<Vec3> DecalPoygonUtils::Clip(const std::vector<Vec3>& poly) {
    std::vector<Vec3> cur = Clip(poly, Right);
    for (int p = 1; p < 6 && !cur.empty(); ++p) cur = Clip(cur, *kOrder[p]);
    return cur;
}

namespace {

bool Finite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// For finite points the six plane tests reduce to comparisons: Right keeps x > -0.5 because
// 1 * x + 0 * y + 0 * z + 0.5 > 0 is exactly x + 0.5 > 0, and so on.
bool Inside(const Vec3& p) {
    return p.x > -0.5f && p.x < 0.5f && p.y > -0.5f && p.y < 0.5f && p.z > -0.5f && p.z < 0.5f;
}

}  // namespace

unsigned DecalPoygonUtils::Outcode(Vec3 p) {
    if (!Finite(p)) return 0;  // a NaN fails every plane test: only the passes can tell
    return (p.x <= -0.5f ? 1u : 0u) | (p.x >= 0.5f ? 2u : 0u) | (p.y <= -0.5f ? 4u : 0u) |
           (p.y >= 0.5f ? 8u : 0u) | (p.z <= -0.5f ? 16u : 0u) | (p.z >= 0.5f ? 32u : 0u);
}

bool DecalPoygonUtils::OutsideCube(Vec3 a, Vec3 b, Vec3 c) {
    unsigned ca = Outcode(a), cb = Outcode(b), cc = Outcode(c);
    return Culled(ca & cb & cc, ca | cb | cc);
}

bool DecalPoygonUtils::BeyondOneFace(const Vec3& v1, const Vec3& v2, const Vec3& v3, unsigned all) {
    all &= 63;
    if (all == 0 || !Finite(v1) || !Finite(v2) || !Finite(v3)) return false;
    float size = 0;
    for (const Vec3* v : {&v1, &v2, &v3})
        size = std::max({size, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
    const float edge = 0.5f + kBeyondMargin * (1 + size);
    for (int face = 0; face < 6; ++face) {
        if (!(all & (1u << face))) continue;
        int axis = face >> 1;
        bool beyond = (face & 1) == 0 ? v1[axis] < -edge && v2[axis] < -edge && v3[axis] < -edge
                                      : v1[axis] > edge && v2[axis] > edge && v3[axis] > edge;
        if (beyond) return true;
    }
    return false;
}

namespace {

// Plane K of kOrder tested by comparison, for finite points: the same answer as GetSide
// (for Right, 1 * x + 0 * y + 0 * z + 0.5 > 0 holds exactly when x > -0.5).
template <int K>
inline bool Keeps(const Vec3& p) {
    constexpr int axis = K >> 1;
    if constexpr ((K & 1) == 0)
        return p[axis] > -0.5f;
    else
        return p[axis] < 0.5f;
}

// PlaneLineCast for plane K and finite a, b, step by step: with a unit axis normal the dot
// products are one signed coordinate (the other terms add zeros), so this is the same
// arithmetic without the general products.
template <int K>
Vec3 CrossingOf(const Vec3& a, const Vec3& b) {
    constexpr int axis = K >> 1;
    constexpr float sign = (K & 1) ? -1.0f : 1.0f;  // Right, Top, Front have the + normal
    Vec3 v = b - a;
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    Vec3 d = len > 0.00001f ? v / len : Vec3{};
    float s = sign * d[axis];
    float t = s == 0 ? 0 : (-(sign * a[axis]) - 0.5f) / s;
    return a + d * t;
}

// One pass against plane K for finite points, sides found once per corner. Skipped (false)
// when every point is kept, which changes nothing. finite turns false if a crossing point
// overflowed, so that later passes go the general way.
template <int K>
bool PassFinite(Vec3*& src, Vec3*& dst, int& n, bool& finite) {
    bool allIn = true;
    for (int i = 0; i < n && allIn; ++i) allIn = Keeps<K>(src[i]);
    if (allIn) return false;
    bool firstIn = Keeps<K>(src[0]);
    bool aIn = firstIn;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        int j = i + 1 == n ? 0 : i + 1;
        bool bIn = j == 0 ? firstIn : Keeps<K>(src[j]);
        if (aIn) dst[count++] = src[i];
        if (aIn != bIn) {
            Vec3 q = CrossingOf<K>(src[i], src[j]);
            finite = finite && Finite(q);
            dst[count++] = q;
        }
        aIn = bIn;
    }
    n = count;
    std::swap(src, dst);
    return true;
}

// The general pass, for points that are not all finite.
bool PassGeneral(int k, Vec3*& src, Vec3*& dst, int& n) {
    bool allIn = true;
    for (int i = 0; i < n && allIn; ++i) allIn = kOrder[k]->GetSide(src[i]);
    if (allIn) return false;
    n = DecalPoygonUtils::ClipPass(src, n, *kOrder[k], dst);
    std::swap(src, dst);
    return true;
}

template <int K>
void Pass(Vec3*& src, Vec3*& dst, int& n, bool& finite) {
    if (n == 0) return;
    if (finite)
        PassFinite<K>(src, dst, n, finite);
    else
        PassGeneral(K, src, dst, n);
}

}  // namespace

void DecalPoygonUtils::ClipTriangle(const Vec3& v1, const Vec3& v2, const Vec3& v3,
                                    ClippedTriangle& out) {
    // Most triangles of a decal lie wholly inside or wholly beyond a face; both give the
    // result of the six passes without running them.
    if (Finite(v1) && Finite(v2) && Finite(v3)) {
        if (Inside(v1) && Inside(v2) && Inside(v3)) {
            out.points[0] = v1;
            out.points[1] = v2;
            out.points[2] = v3;
            out.count = 3;
            return;
        }
        if (OutsideCube(v1, v2, v3)) {
            out.count = 0;
            return;
        }
    }
    ClipPasses(v1, v2, v3, out);
}

void DecalPoygonUtils::ClipPasses(const Vec3& c1, const Vec3& c2, const Vec3& c3,
                                  ClippedTriangle& out) {
    // Copies first: the corners may lie in out's own buffers, which are written below.
    const Vec3 v1 = c1, v2 = c2, v3 = c3;
    if (BeyondOneFace(v1, v2, v3, Classify(v1) & Classify(v2) & Classify(v3))) {
        out.count = 0;
        return;
    }
    // The passes ping-pong between the two buffers; a pass that would keep every corner
    // (all strictly inside its plane) changes nothing and is skipped.
    Vec3* src = out.points.data();
    Vec3* dst = out.scratch.data();
    src[0] = v1;
    src[1] = v2;
    src[2] = v3;
    int n = 3;
    bool finite = Finite(v1) && Finite(v2) && Finite(v3);
    Pass<0>(src, dst, n, finite);
    Pass<1>(src, dst, n, finite);
    Pass<2>(src, dst, n, finite);
    Pass<3>(src, dst, n, finite);
    Pass<4>(src, dst, n, finite);
    Pass<5>(src, dst, n, finite);
    if (src != out.points.data()) std::copy(src, src + n, out.points.data());
    out.count = n;
}

}  // namespace rf
