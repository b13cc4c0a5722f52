#include "drivers/bullet/ColliderShape.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drivers/bullet/Convert.h"
#include "platform/Scene.h"

namespace rf {

namespace {
// The smallest size a shape is given, world units: below it Bullet's tests lose precision.
constexpr float kMinSize = 1e-4f;
// Hulls with more points than this are reduced to their corners.
constexpr size_t kOptimizePoints = 48;
}  // namespace

namespace {

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float SphereRadius(const SphereCollider& c, Vec3 s) {
    return std::max(c.radius * std::max({s.x, s.y, s.z}), kMinSize);
}

// Hull points are kept unscaled; the shape's local scaling applies the object's scale.
btVector3 HullScaling(Vec3 s) {
    return {std::max(s.x, kMinSize), std::max(s.y, kMinSize), std::max(s.z, kMinSize)};
}

float HullVolume(const ConvexCollider& c, Vec3 s) {
    Bounds b{Scale(c.points[0], s), {}};
    for (Vec3 p : c.points) b.Encapsulate(Scale(p, s));
    Vec3 size = b.size();
    return std::max(size.x, kMinSize) * std::max(size.y, kMinSize) * std::max(size.z, kMinSize);
}

}  // namespace

ColliderShape MakeColliderShape(const Collider& c, Vec3 scale) {
    Vec3 s = Abs(scale);
    ColliderShape out;
    if (!std::isfinite(s.x + s.y + s.z)) return out;
    if (auto* sphere = ComponentCast<const SphereCollider>(&c)) {
        float r = SphereRadius(*sphere, s);
        if (!std::isfinite(r)) return out;
        out.shape = std::make_unique<btSphereShape>(r);
        out.volume = 4.0f / 3.0f * kPi * r * r * r;
    } else if (auto* box = ComponentCast<const BoxCollider>(&c)) {
        Vec3 h = Scale(Abs(box->size) * 0.5f, s);
        h = {std::max(h.x, kMinSize), std::max(h.y, kMinSize), std::max(h.z, kMinSize)};
        if (!std::isfinite(h.x + h.y + h.z)) return out;
        auto shape = std::make_unique<btBoxShape>(ToBt(h));
        // Sharp edges, as the sphere-box test sees them: a margin would round them for GJK.
        shape->setMargin(0);
        out.shape = std::move(shape);
        out.volume = 8 * h.x * h.y * h.z;
    } else if (auto* hull = ComponentCast<const ConvexCollider>(&c)) {
        if (hull->points.empty()) return out;
        std::vector<btVector3> points;
        points.reserve(hull->points.size());
        for (Vec3 p : hull->points) {
            if (!std::isfinite(p.x + p.y + p.z)) return out;
            points.push_back(ToBt(p));
        }
        auto shape =
            std::make_unique<btConvexHullShape>(points[0].m_floats, static_cast<int>(points.size()),
                                                static_cast<int>(sizeof(btVector3)));
        // The hull is the points' own: Bullet would otherwise grow it by 0.04 on every side.
        shape->setMargin(0);
        // Dropping inner points costs about 6 us a hull; it pays only for large sets, since
        // every contact test walks all the points.
        if (hull->points.size() > kOptimizePoints) shape->optimizeConvexHull();
        shape->setLocalScaling(HullScaling(s));  // also computes its bounds
        out.shape = std::move(shape);
        out.points = hull->points;
    }
    return out;
}

bool RescaleColliderShape(const Collider& c, ColliderShape& shape, Vec3 scale) {
    Vec3 s = Abs(scale);
    if (!shape.shape || !std::isfinite(s.x + s.y + s.z)) return false;
    if (auto* sphere = ComponentCast<const SphereCollider>(&c)) {
        if (shape.shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
        float r = SphereRadius(*sphere, s);
        static_cast<btSphereShape*>(shape.shape.get())->setUnscaledRadius(r);
        shape.volume = 4.0f / 3.0f * kPi * r * r * r;
        return true;
    }
    if (auto* hull = ComponentCast<const ConvexCollider>(&c)) {
        if (shape.shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE || hull->points.empty())
            return false;
        shape.shape->setLocalScaling(HullScaling(s));
        shape.volume = -1;
        return true;
    }
    return false;
}

float ColliderVolume(const Collider& c, ColliderShape& shape, Vec3 scale) {
    if (shape.volume < 0) {
        auto* hull = ComponentCast<const ConvexCollider>(&c);
        shape.volume = hull && !hull->points.empty() ? HullVolume(*hull, Abs(scale)) : 0;
    }
    return shape.volume;
}

}  // namespace rf
