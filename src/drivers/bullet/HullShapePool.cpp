/*
 * Stores unused hull shapes in buckets by point list and hands them out again resized, with size_
 * counting the shapes of all buckets.
 */
#include "drivers/bullet/HullShapePool.h"

#include "platform/Scene.h"

namespace rf {

HullShapePool::Bucket* HullShapePool::Find(const HullPoints& points) {
    // Lists are compared by address, so equal points in another list do not match.
    for (Bucket& b : buckets_)
        if (&b.points.get() == &points.get()) return &b;
    return nullptr;
}

ColliderShape HullShapePool::Take(const Collider& c, Vec3 scale) {
    ColliderShape out;
    auto* hull = ComponentCast<const ConvexCollider>(&c);
    if (!hull || hull->points.empty()) return out;
    Bucket* b = Find(hull->points);
    if (!b || b->shapes.empty()) return out;
    out.shape = std::move(b->shapes.back());
    b->shapes.pop_back();
    --size_;
    out.points = hull->points;
    if (!RescaleColliderShape(c, out, scale)) out = {};  // a scale no shape can have
    return out;
}

void HullShapePool::Give(ColliderShape shape) {
    if (!shape.shape || shape.points.empty() || size_ >= kMaxShapes) return;
    // The old pointer leads to the previous collider's record, which may be destroyed while the
    // shape waits here.
    shape.shape->setUserPointer(nullptr);
    Bucket* b = Find(shape.points);
    if (!b) b = &buckets_.emplace_back(Bucket{shape.points, {}});
    b->shapes.push_back(std::move(shape.shape));
    ++size_;
}

}  // namespace rf
