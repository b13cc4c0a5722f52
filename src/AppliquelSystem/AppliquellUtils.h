// Helpers of the decal builder: the world box of a decal, the receivers inside it, and the
// fix that keeps the box's x:y equal to the sprite's width:height.
#pragma once

#include <vector>

#include "core/Math.h"

namespace rf {

class Appliquel;
class MeshFilter;
class Terrain;

class AppliquellUtils {
public:
    // Mesh holders (with a mesh) of the active renderers whose world bounds meet the decal's,
    // in tree order: never a decal, only static objects for a static decal, only the
    // decal's layers.
    static std::vector<MeshFilter*> GetAffectedObjects(const Appliquel& decal);
    // Active terrains that meet the decal's bounds, under the same static and layer tests.
    static std::vector<Terrain*> GetAffectedTerrains(const Appliquel& decal);
    // Both of the above in one walk over the scene, into lists the caller may reuse.
    static void GetReceivers(const Appliquel& decal, std::vector<MeshFilter*>& meshes,
                             std::vector<Terrain*>& terrains);
    // The world-aligned box around the decal's rotated box.
    static Bounds GetBounds(const Appliquel& decal);
    // The terrain's height-data bounds moved by its world position (empty without data).
    static Bounds GetBounds(const Terrain& terrain);
    // Applies FixRatio to the decal's local scale without raising its placement-changed
    // flag. Does nothing without a sprite or with a sprite of zero width or height.
    static void FixRatio(Appliquel& decal, Vec3& oldScale);
    // Keeps scale.x / scale.y = ratio following the axis that changed since oldScale (x
    // first); z is never changed. oldScale becomes scale.
    static void FixRatio(Vec3& scale, Vec3& oldScale, float ratio);
    // Bit (layer mod 32) of mask is set.
    static bool HasLayer(LayerMask mask, int layer);
};

}  // namespace rf
