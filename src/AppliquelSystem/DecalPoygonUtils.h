// Clips polygons to the decal cube -0.5..0.5 (decal space), one face plane at a time, in the
// order Right, Left, Top, Bottom, Front, Back. A point exactly on a face counts as outside.
#pragma once

#include <array>
#include <vector>

#include "core/Math.h"

namespace rf {

class DecalPoygonUtils {
public:
    // Each plane keeps the points on its strictly positive side. The names do not match the
    // face they bound: Right has the +x normal and cuts at x = -0.5.
    static const Plane Right, Left, Top, Bottom, Front, Back;

    // The part of the convex polygon inside the cube, same winding; empty when none is.
    static std::vector<Vec3> Clip(const std::vector<Vec3>& poly);
    // One Sutherland-Hodgman pass: for each edge a -> b, a when it is inside, then the
    // crossing point when a and b lie on different sides.
    static std::vector<Vec3> Clip(const std::vector<Vec3>& poly, const Plane& plane);
    // Where the line through a and b meets plane (a when a and b nearly coincide).
    static Vec3 PlaneLineCast(const Plane& plane, Vec3 a, Vec3 b);

    // A triangle clipped to the cube, held without touching the heap; keep one and reuse it.
    // Each pass can at most double the corner count, so 3 corners through 6 passes fit in
    // 3 * 2^6.
    struct ClippedTriangle {
        static constexpr int kCapacity = 3 << 6;
        std::array<Vec3, kCapacity> points;  // the result: points[0 .. count)
        std::array<Vec3, kCapacity> scratch;
        int count = 0;
    };
    // One bit per face of the cube that p lies on or beyond; 0 for a point that is not finite.
    static unsigned Outcode(Vec3 p);
    // kInside for a finite point strictly inside all six planes (which Clip keeps as it is),
    // else Outcode(p).
    static constexpr unsigned kInside = 64;
    static unsigned Classify(Vec3 p) {
        // Comparisons with a NaN are false and an infinity lands beyond a face, so a point
        // that is not finite is found by its arithmetic: x - x is 0 only for finite x.
        if ((p.x - p.x) + (p.y - p.y) + (p.z - p.z) != 0) return 0;
        unsigned code = (p.x <= -0.5f ? 1u : 0u) | (p.x >= 0.5f ? 2u : 0u) |
                        (p.y <= -0.5f ? 4u : 0u) | (p.y >= 0.5f ? 8u : 0u) |
                        (p.z <= -0.5f ? 16u : 0u) | (p.z >= 0.5f ? 32u : 0u);
        return code == 0 ? kInside : code;
    }
    // Whether corners with these outcodes (or Classify codes) surely clip to nothing: the
    // first pass in order that is not kept whole by all of them finds all of them outside.
    // (All beyond one later face is not enough: rounding in the earlier passes' crossing
    // points can leave a sliver inside it.)
    static bool Culled(unsigned all, unsigned any) {
        any &= 63;                                         // the face bits
        return any != 0 && (all & any & (~any + 1)) != 0;  // the lowest face bit, in all
    }
    // Culled for three corners. Cheap enough to run before anything else.
    static bool OutsideCube(Vec3 v1, Vec3 v2, Vec3 v3);
    // Whether finite corners all lie beyond one face by more than kBeyondMargin x (1 + their
    // largest coordinate's size), which surely clips to nothing: each pass's crossing points
    // lie within about 1e-6 of the segment between its own input points (one rounding per
    // operation on exact inputs), so no point of any pass comes within a tenth of that margin
    // of the face. all is the AND of the corners' outcodes.
    static constexpr float kBeyondMargin = 1e-4f;
    static bool BeyondOneFace(const Vec3& v1, const Vec3& v2, const Vec3& v3, unsigned all);
    // The same result as Clip({v1, v2, v3}), written into out.
    static void ClipTriangle(const Vec3& v1, const Vec3& v2, const Vec3& v3, ClippedTriangle& out);
    // ClipTriangle without its two shortcuts, for a caller that has already classified the
    // corners: the six passes, each skipped when it keeps every point, or none when the
    // corners are BeyondOneFace.
    static void ClipPasses(const Vec3& v1, const Vec3& v2, const Vec3& v3, ClippedTriangle& out);
    // One pass over n points into out, which must hold 2 * n points; returns the count.
    static int ClipPass(const Vec3* in, int n, const Plane& plane, Vec3* out);
};

}  // namespace rf
