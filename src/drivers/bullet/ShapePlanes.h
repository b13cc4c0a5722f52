// The face planes of hull and box shapes, for a cheap first look at a sphere near one: plainly
// apart, plainly inside, or near the surface, where only the exact test (GJK) can tell.
#pragma once

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <cstdint>
#include <vector>

#include "platform/Physics.h"

namespace rf {

// Every point p of the shape has normal . p <= d (normal of unit length), in the shape's own
// frame with its scaling applied.
struct FacePlane {
    btVector3 normal;
    btScalar d;
};

enum class SphereLies { Apart, Touching, Near };

// Where a sphere (centre in the shape's frame) lies against the shape whose planes these are
// (all of its faces): Apart when it is farther than reach + sure from the shape; Touching when
// its centre is inside the shape, or outside but with its nearest point of the shape on a face
// and within reach - sure of the sphere; else Near, where only an exact test can tell. Apart
// and Touching agree with an exact test whose rounding stays well below sure.
SphereLies WhereSphereLies(const std::vector<FacePlane>& planes, const btVector3& centre,
                           btScalar radius, btScalar reach, btScalar sure);

// The planes of a shape: a box (margin 0) or a convex hull (margin 0) made from points, whose
// planes come from the cache below. Empty for other shapes, which need the exact test.
class ShapePlaneCache;
std::vector<FacePlane> PlanesOf(const btCollisionShape& shape, const HullPoints& points,
                                ShapePlaneCache& cache);

// The face planes of the hulls met so far, unscaled, kept by the points they were made from:
// a tower's segments have a few shapes, copied or made anew for every ring. Hulls of more than
// kMaxPoints points get none (the search for faces grows with the fourth power of the points).
class ShapePlaneCache {
public:
    static constexpr size_t kMaxPoints = 32;
    const std::vector<FacePlane>& Of(const HullPoints& points);

private:
    struct Entry {
        uint64_t hash = 0;
        std::vector<Vec3> points;
        std::vector<FacePlane> planes;
    };
    static constexpr size_t kMaxEntries = 64;
    std::vector<Entry> entries_;
    size_t next_ = 0;  // the entry replaced when the cache is full
};

}  // namespace rf
