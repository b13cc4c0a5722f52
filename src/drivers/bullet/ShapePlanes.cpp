#include "drivers/bullet/ShapePlanes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "drivers/bullet/Convert.h"

namespace rf {

namespace {

// Every plane through three of the points with all the points on one side of it (within a
// rounding tolerance) holds a face, and every face has such three points: the planes found
// enclose exactly the hull. Each is moved out to the farthest point, so no point lies outside.
std::vector<FacePlane> HullFaces(const std::vector<Vec3>& points) {
    std::vector<btVector3> p;
    p.reserve(points.size());
    for (Vec3 v : points) p.push_back(ToBt(v));
    btVector3 lo = p[0], hi = p[0];
    for (const btVector3& v : p) {
        lo.setMin(v);
        hi.setMax(v);
    }
    const btScalar size = std::max((hi - lo).length(), btScalar(1e-6));
    const btScalar flat = 1e-5f * size;  // coplanar within this
    std::vector<FacePlane> out;
    auto add = [&](const btVector3& n, btScalar d) {
        for (const FacePlane& f : out)
            if ((f.normal - n).length2() < 1e-10f && std::fabs(f.d - d) < flat) return;
        out.push_back({n, d});
    };
    const size_t count = p.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            for (size_t k = j + 1; k < count; ++k) {
                btVector3 n = (p[j] - p[i]).cross(p[k] - p[i]);
                btScalar len = n.length();
                if (len <= 1e-6f * size * size) continue;  // the three lie on one line
                n /= len;
                btScalar top = -std::numeric_limits<btScalar>::max();
                btScalar bottom = std::numeric_limits<btScalar>::max();
                for (const btVector3& v : p) {
                    btScalar s = n.dot(v);
                    top = std::max(top, s);
                    bottom = std::min(bottom, s);
                }
                btScalar at = n.dot(p[i]);
                if (top - at <= flat)
                    add(n, top);
                else if (at - bottom <= flat)
                    add(-n, -bottom);
            }
    return out;
}

}  // namespace

SphereLies WhereSphereLies(const std::vector<FacePlane>& planes, const btVector3& centre,
                           btScalar radius, btScalar reach, btScalar sure) {
    // The distance from the centre to the shape is at least its height above any face plane;
    // a centre below every plane is inside.
    const btScalar apart = radius + reach + sure;
    btScalar highest = -std::numeric_limits<btScalar>::max();
    size_t top = 0;
    for (size_t i = 0; i < planes.size(); ++i) {
        btScalar h = planes[i].normal.dot(centre) - planes[i].d;
        if (h > apart) return SphereLies::Apart;
        if (h > highest) {
            highest = h;
            top = i;
        }
    }
    if (highest <= 0) return SphereLies::Touching;
    if (highest > radius + reach - sure) return SphereLies::Near;
    // The foot of the centre on the highest plane is the nearest point of the shape when it
    // lies on that face, inside every other plane; the distance is then the height.
    btVector3 foot = centre - planes[top].normal * highest;
    for (size_t i = 0; i < planes.size(); ++i)
        if (i != top && planes[i].normal.dot(foot) - planes[i].d > 0) return SphereLies::Near;
    return SphereLies::Touching;
}

const std::vector<FacePlane>& ShapePlaneCache::Of(const HullPoints& points) {
    const std::vector<Vec3>& list = points.get();
    uint64_t hash = 1469598103934665603ull;
    for (Vec3 v : list)
        for (float c : {v.x, v.y, v.z}) {
            uint32_t bits;
            std::memcpy(&bits, &c, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    for (const Entry& e : entries_)
        if (e.hash == hash && e.points == list) return e.planes;
    Entry fresh{
        hash, list,
        list.size() <= kMaxPoints && list.size() >= 4 ? HullFaces(list) : std::vector<FacePlane>{}};
    if (entries_.size() < kMaxEntries) return entries_.emplace_back(std::move(fresh)).planes;
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % kMaxEntries;
    slot = std::move(fresh);
    return slot.planes;
}

std::vector<FacePlane> PlanesOf(const btCollisionShape& shape, const HullPoints& points,
                                ShapePlaneCache& cache) {
    std::vector<FacePlane> out;
    if (shape.getMargin() != 0) return out;
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        for (int axis = 0; axis < 3; ++axis)
            for (btScalar side : {btScalar(1), btScalar(-1)}) {
                btVector3 n(0, 0, 0);
                n[axis] = side;
                out.push_back({n, h[axis]});
            }
        return out;
    }
    if (shape.getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE || points.empty()) return out;
    // The shape scales its points by s: n . p <= d becomes (n / s) . (s p) <= d.
    const btVector3& s = static_cast<const btConvexHullShape&>(shape).getLocalScaling();
    for (const FacePlane& f : cache.Of(points)) {
        btVector3 n(f.normal.x() / s.x(), f.normal.y() / s.y(), f.normal.z() / s.z());
        btScalar len = n.length();
        out.push_back({n / len, f.d / len});
    }
    return out;
}

}  // namespace rf
