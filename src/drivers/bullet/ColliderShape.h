// Bullet shapes for the collider components, built at a given world scale.
#pragma once

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <memory>

#include "platform/Physics.h"

namespace rf {

struct ColliderShape {
    std::unique_ptr<btCollisionShape> shape;  // null when the settings make no solid
    // Cubic world units, weights the centre of mass; below 0 until ColliderVolume works it
    // out (only the colliders of dynamic bodies need it).
    float volume = -1;
    HullPoints points;  // of a hull: the points it was made from
};

// The collider's shape in its own frame: origin at its centre, axes of its object, sizes
// multiplied by scale (the object's world scale, taken as absolute values).
ColliderShape MakeColliderShape(const Collider& c, Vec3 scale);
// Resizes a shape made by MakeColliderShape for c to a new scale in place; false when it
// must be made again (boxes).
bool RescaleColliderShape(const Collider& c, ColliderShape& shape, Vec3 scale);
// The volume of c's shape made at scale, worked out at the first call.
float ColliderVolume(const Collider& c, ColliderShape& shape, Vec3 scale);

}  // namespace rf
