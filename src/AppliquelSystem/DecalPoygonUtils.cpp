#include "AppliquelSystem/DecalPoygonUtils.h"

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
    int count = 0;
    for (int i = 0; i < n; ++i) {
        Vec3 a = in[i];
        Vec3 b = in[(i + 1) % n];
        bool aIn = plane.GetSide(a);
        if (aIn) out[count++] = a;
        if (aIn != plane.GetSide(b)) out[count++] = PlaneLineCast(plane, a, b);
    }
    return count;
}

std::vector<Vec3> DecalPoygonUtils::Clip(const std::vector<Vec3>& poly, const Plane& plane) {
    std::vector<Vec3> out(poly.size() * 2);
    out.resize(static_cast<size_t>(ClipPass(poly.data(), static_cast<int>(poly.size()), plane, out.data())));
    return out;
}

std::vector<Vec3> DecalPoygonUtils::Clip(const std::vector<Vec3>& poly) {
    std::vector<Vec3> cur = Clip(poly, Right);
    for (int p = 1; p < 6 && !cur.empty(); ++p) cur = Clip(cur, *kOrder[p]);
    return cur;
}

void DecalPoygonUtils::ClipTriangle(Vec3 v1, Vec3 v2, Vec3 v3, ClippedTriangle& out) {
    // Six passes ping-pong between the two buffers, so the last one writes into points.
    Vec3* src = out.points.data();
    Vec3* dst = out.scratch.data();
    src[0] = v1;
    src[1] = v2;
    src[2] = v3;
    int n = 3;
    for (const Plane* plane : kOrder) {
        n = n == 0 ? 0 : ClipPass(src, n, *plane, dst);
        std::swap(src, dst);
    }
    out.count = n;
}

}  // namespace rf
