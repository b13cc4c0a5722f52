/*
 * Turns content parameters into the mesh of a ring segment. FromJson fills and checks a
 * RingSegmentParams, BuildRingSegmentMesh sweeps a cross-section about the vertical axis and
 * closes its ends, and the registration at the bottom chains the two for content files. The
 * builder makes no checks of its own, so a caller that fills the struct by hand must keep the
 * ranges FromJson enforces.
 */
#include "tower/RingSegmentMesh.h"

#include <cmath>
#include <stdexcept>

#include "platform/Content.h"
#include "platform/Render.h"

namespace rf {

namespace {

struct ProfilePoint {
    float r, y;
};

}  // namespace

RingSegmentParams RingSegmentParams::FromJson(const Json& params) {
    Content::Params::CheckKeys(params, {"innerRadius", "outerRadius", "height", "top", "sweepDeg",
                                        "gapDeg", "bevel", "arcSteps", "zDown", "originRadius"});
    // The struct's own defaults serve as the fallbacks, so the header stays the single place that
    // sets them.
    RingSegmentParams p;
    p.innerRadius = Content::Params::Number(params, "innerRadius", p.innerRadius);
    p.outerRadius = Content::Params::Number(params, "outerRadius", p.outerRadius);
    p.height = Content::Params::Number(params, "height", p.height);
    p.top = Content::Params::Number(params, "top", p.top);
    p.sweepDeg = Content::Params::Number(params, "sweepDeg", p.sweepDeg);
    p.gapDeg = Content::Params::Number(params, "gapDeg", p.gapDeg);
    p.bevel = Content::Params::Number(params, "bevel", p.bevel);
    p.arcSteps = Content::Params::Whole(params, "arcSteps", p.arcSteps);
    p.zDown = Content::Params::Flag(params, "zDown", p.zDown);
    p.originRadius = Content::Params::Number(params, "originRadius", p.originRadius);
    if (p.innerRadius < 0) throw std::invalid_argument("params.innerRadius: must not be negative");
    // A width above zero also keeps the end caps' texture coordinates from dividing by zero.
    if (p.outerRadius <= p.innerRadius)
        throw std::invalid_argument("params.outerRadius: must exceed innerRadius");
    if (p.height <= 0) throw std::invalid_argument("params.height: must be positive");
    if (p.sweepDeg <= 0 || p.sweepDeg > 360)
        throw std::invalid_argument("params.sweepDeg: must be in (0, 360]");
    // Keeps the swept angle above zero: the defaults leave 36 - 1.5 = 34.5 degrees.
    if (p.gapDeg < 0 || p.gapDeg >= p.sweepDeg)
        throw std::invalid_argument("params.gapDeg: must be in [0, sweepDeg)");
    // Leaves a top face of positive width and keeps the cross-section convex, which the end caps
    // rely on. With the default width of 0.8 and height of 0.16, the height is the tighter limit.
    if (p.bevel < 0 || 2 * p.bevel >= p.outerRadius - p.innerRadius || p.bevel >= p.height)
        throw std::invalid_argument(
            "params.bevel: must be smaller than the height and half the width");
    if (p.arcSteps < 1 || p.arcSteps > 256)
        throw std::invalid_argument("params.arcSteps: must be 1 to 256");
    return p;
}

std::shared_ptr<Mesh> BuildRingSegmentMesh(const RingSegmentParams& p) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> verts;
    std::vector<Vec3>& normals = mesh->normals;
    std::vector<Vec2>& uv = mesh->uv;
    std::vector<int>& tris = mesh->triangles;

    const float b = p.bevel, top = p.top, bottom = p.top - p.height;
    // Cross-section, counter-clockwise in the (radius, height) plane, starting at the bottom.
    std::vector<ProfilePoint> profile;
    profile.push_back({p.innerRadius, bottom});
    profile.push_back({p.outerRadius, bottom});
    if (b > 0) {
        profile.push_back({p.outerRadius, top - b});
        profile.push_back({p.outerRadius - b, top});
        profile.push_back({p.innerRadius + b, top});
        profile.push_back({p.innerRadius, top - b});
    } else {
        profile.push_back({p.outerRadius, top});
        profile.push_back({p.innerRadius, top});
    }
    // A full turn without a gap brings both ends together, so end caps would only be hidden inside
    // the ring.
    const bool closed = p.sweepDeg >= 360 && p.gapDeg <= 0;
    const float span = (p.sweepDeg - p.gapDeg) * kDeg2Rad;
    const float a0 = -span / 2;
    auto at = [](float r, float y, float angle) {
        return Vec3{r * std::sin(angle), y, r * std::cos(angle)};
    };
    auto radial = [](float angle) { return Vec3{std::sin(angle), 0, std::cos(angle)}; };

    // Emits a triangle, turned so that it faces along want.
    auto tri = [&](int i0, int i1, int i2, Vec3 want) {
        Vec3 n = Cross(verts[i1] - verts[i0], verts[i2] - verts[i0]);
        if (Dot(n, want) < 0) std::swap(i1, i2);
        tris.insert(tris.end(), {i0, i1, i2});
    };

    // One strip per edge of the cross-section, swept along the arc; flat across the strip,
    // smooth along it.
    const size_t np = profile.size();
    for (size_t e = 0; e < np; ++e) {
        ProfilePoint A = profile[e], B = profile[(e + 1) % np];
        float dr = B.r - A.r, dy = B.y - A.y;
        float len = std::sqrt(dr * dr + dy * dy);
        // Skips an edge lying on the axis, which sweeps out no area: with inner radius 0 this
        // drops the inner wall.
        if (len <= 0 || (A.r == 0 && B.r == 0)) continue;
        // The bottom edge runs outwards (dr > 0, dy = 0) and so gets (0, -1), facing down; the
        // outer wall rises and gets (1, 0). Reversing the profile's order would turn every normal
        // inwards.
        float nr = dy / len, ny = -dr / len;  // outward normal of the edge in the section plane
        // Each strip has its own vertices, so neighbouring faces share no normals and the creases
        // between them stay sharp. The default 8 steps give 9 pairs, 18 vertices a strip.
        int base = static_cast<int>(verts.size());
        for (int s = 0; s <= p.arcSteps; ++s) {
            float t = static_cast<float>(s) / static_cast<float>(p.arcSteps);
            float ang = a0 + span * t;
            Vec3 n = Normalize(radial(ang) * nr + Vec3{0, ny, 0});
            verts.push_back(at(A.r, A.y, ang));
            verts.push_back(at(B.r, B.y, ang));
            normals.push_back(n);
            normals.push_back(n);
            uv.push_back({t, static_cast<float>(e) / static_cast<float>(np)});
            uv.push_back({t, static_cast<float>(e + 1) / static_cast<float>(np)});
        }
        for (int s = 0; s < p.arcSteps; ++s) {
            // Vertices i and i + 1 are the edge's two ends at step s, i + 2 and i + 3 the same
            // ends one step on. The two triangles split that quad along i to i + 3.
            int i = base + 2 * s;
            float mid = a0 + span * (static_cast<float>(s) + 0.5f) / static_cast<float>(p.arcSteps);
            Vec3 want = Normalize(radial(mid) * nr + Vec3{0, ny, 0});
            tri(i, i + 1, i + 3, want);
            tri(i, i + 3, i + 2, want);
        }
    }
    // End caps: the cross-section as a convex polygon at each end of the arc.
    if (!closed) {
        for (int end = 0; end < 2; ++end) {
            float ang = end == 0 ? a0 : a0 + span;
            Vec3 tangent{std::cos(ang), 0, -std::sin(ang)};  // direction of growing angle
            Vec3 n = end == 0 ? tangent * -1.0f : tangent;
            int base = static_cast<int>(verts.size());
            for (const ProfilePoint& q : profile) {
                verts.push_back(at(q.r, q.y, ang));
                normals.push_back(n);
                uv.push_back({(q.r - p.innerRadius) / (p.outerRadius - p.innerRadius),
                              (q.y - bottom) / p.height});
            }
            // A fan from the first corner, which fills the outline correctly only because it is
            // convex. The six corners of a bevelled profile give four triangles.
            for (size_t k = 1; k + 1 < np; ++k)
                tri(base, base + static_cast<int>(k), base + static_cast<int>(k + 1), n);
        }
    }
    // Must come after the sweep, which needs the axis at the origin, and before the zDown turn,
    // which moves z into y. Normals don't change under a shift.
    for (Vec3& v : verts) v.z -= p.originRadius;
    if (p.zDown) {
        // This is a pure quarter turn, not a mirroring, so the triangle winding chosen earlier
        // stays valid. Up (0, 1, 0) becomes (0, 0, -1).
        for (Vec3& v : verts) v = {v.x, v.z, -v.y};
        for (Vec3& n : normals) n = {n.x, n.z, -n.y};
    }
    mesh->SetVertices(std::move(verts));
    return mesh;
}

namespace {
const Content::Registration kRegister([] {
    Content::AddMeshGenerator("ring_segment", [](const Json& params) {
        return BuildRingSegmentMesh(RingSegmentParams::FromJson(params));
    });
});
}  // namespace

}  // namespace rf
