// Hull shapes of colliders that left the world, kept for the next collider with the same
// points: a tower's segments share a few hulls, and every level builds its tower again from
// the same rings, so most hulls need not be made again. A kept shape is resized to the new
// collider's scale (the rings of a tower differ in size), which leaves it as MakeColliderShape
// would make it.
#pragma once

#include <memory>
#include <vector>

#include "drivers/bullet/ColliderShape.h"
#include "platform/Physics.h"

namespace rf {

class HullShapePool {
public:
    // A kept shape for c at scale (the object's world scale), or an empty one.
    ColliderShape Take(const Collider& c, Vec3 scale);
    // Keeps a shape that MakeColliderShape made and that Bullet no longer uses; others, and
    // shapes beyond the pool's size, are freed.
    void Give(ColliderShape shape);

    size_t size() const { return size_; }

private:
    static constexpr size_t kMaxShapes = 1024;
    struct Bucket {
        HullPoints points;  // kept, so the list's address names these points while kept
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
    };
    Bucket* Find(const HullPoints& points);
    std::vector<Bucket> buckets_;
    size_t size_ = 0;
};

}  // namespace rf
