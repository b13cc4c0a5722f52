// Height-field terrains: a grid of height samples (TerrainData) drawn by a Terrain component.
// The terrain's object contributes only its world position; rotation and scale are ignored.
#pragma once

#include <memory>
#include <vector>

#include "platform/Asset.h"
#include "platform/Scene.h"

namespace rf {

// Heights on a grid of w x h samples (w along x, h along z), spread over size.x by size.z
// world units; size.y is the height of a sample whose stored value is 1.
class TerrainData : public Asset {
public:
    Vec3 size{1, 1, 1};

    int heightmapWidth() const { return w_; }   // samples along x
    int heightmapHeight() const { return h_; }  // samples along z
    // heights01 holds w * h values in 0..1, row by row (z outer, x inner). A list of the
    // wrong length or a count below 1 leaves the data unchanged and returns false.
    bool SetHeights(int w, int h, std::vector<float> heights01);
    // World units at sample (x, z); an index past either end reads the nearest edge sample.
    float GetHeight(int x, int z) const;
    // Local box: x 0..size.x, z 0..size.z, y from the lowest to the highest sample.
    Bounds bounds() const;

private:
    int w_ = 0, h_ = 0;
    std::vector<float> heights_;
};

class Terrain final : public ComponentOf<Terrain> {
public:
    std::shared_ptr<TerrainData> terrainData;

    // Enabled terrains on active objects of scene, in tree order.
    static std::vector<Terrain*> activeTerrains(const Scene* scene);

    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
