// Hull shapes of colliders that left the world, kept for the next collider with the same
// points at the same scale: a tower's segments share a few hulls, and every level builds its
// tower again from the same rings, so most hulls need not be made again.
#pragma once

#include <memory>
#include <vector>

#include "platform/Physics.h"
#include "platform/bullet/ColliderShape.h"

namespace rf {

class HullShapePool {
public:
    // A kept shape for c at scale (the object's world scale), or an empty one.
    ColliderShape Take(const Collider& c, Vec3 scale);
    // Keeps a shape that MakeColliderShape made at scale and that Bullet no longer uses;
    // others, and shapes beyond the pool's size, are freed.
    void Give(ColliderShape shape, Vec3 scale);

    size_t size() const { return size_; }

private:
    static constexpr size_t kMaxShapes = 1024;
    struct Bucket {
        HullPoints points;  // kept, so the list's address names these points while kept
        Vec3 scale;
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
    };
    Bucket* Find(const HullPoints& points, Vec3 scale);
    std::vector<Bucket> buckets_;
    size_t size_ = 0;
};

}  // namespace rf
