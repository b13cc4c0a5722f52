#include "drivers/bullet/TreeCompound.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

namespace rf {

void TreeCompound::recalculateLocalAabb() {
    const btDbvt* tree = getDynamicAabbTree();
    if (!tree || !tree->m_root || getNumChildShapes() == 0) {
        btCompoundShape::recalculateLocalAabb();
        return;
    }
    // The root's volume is the union of the children's bounds, kept up to date by the tree.
    m_localAabbMin = tree->m_root->volume.Mins();
    m_localAabbMax = tree->m_root->volume.Maxs();
}

}  // namespace rf
