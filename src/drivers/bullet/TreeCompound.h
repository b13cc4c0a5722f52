// A Bullet compound shape whose bounds come from its tree of children, so that moving or
// resizing a few children of a large compound (a ring of the tower) does not walk them all.
#pragma once

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace rf {

class TreeCompound : public btCompoundShape {
public:
    TreeCompound() : btCompoundShape(true, 16) {}
    void recalculateLocalAabb() override;
};

}  // namespace rf
