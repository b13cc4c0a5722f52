/*
 * Files each returned hull under its point list and scale, and hands the latest one filed to a
 * collider matching both.
 */
#include "platform/bullet/HullShapePool.h"

#include <cmath>

#include "platform/ComponentCast.h"

namespace rf {

namespace {
Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace

// Matches the list's address, not its contents: equal points in two separate lists get separate
// buckets.
HullShapePool::Bucket* HullShapePool::Find(const HullPoints& points, Vec3 scale) {
    for (Bucket& b : buckets_)
        if (&b.points.get() == &points.get() && b.scale == scale) return &b;
    return nullptr;
}

ColliderShape HullShapePool::Take(const Collider& c, Vec3 scale) {
    ColliderShape out;
    auto* hull = ComponentCast<const ConvexCollider>(&c);
    if (!hull || hull->points.empty()) return out;
    Bucket* b = Find(hull->points, Abs(scale));
    // Emptied buckets stay, so a match may hold nothing.
    if (!b || b->shapes.empty()) return out;
    out.shape = std::move(b->shapes.back());
    b->shapes.pop_back();
    --size_;
    // Without its points, Give would refuse this shape later.
    out.points = hull->points;
    return out;
}

void HullShapePool::Give(ColliderShape shape, Vec3 scale) {
    if (!shape.shape || shape.points.empty() || size_ >= kMaxShapes) return;
    shape.shape->setUserPointer(nullptr);
    Vec3 s = Abs(scale);
    Bucket* b = Find(shape.points, s);
    if (!b) b = &buckets_.emplace_back(Bucket{shape.points, s, {}});
    b->shapes.push_back(std::move(shape.shape));
    ++size_;
}

}  // namespace rf
