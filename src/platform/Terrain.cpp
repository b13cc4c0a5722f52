#include "platform/Terrain.h"

#include <algorithm>
#include <typeinfo>

#include "platform/Registry.h"
#include "platform/RenderQuery.h"

namespace rf {

bool TerrainData::SetHeights(int w, int h, std::vector<float> heights01) {
    if (w < 1 || h < 1 || heights01.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return false;
    w_ = w;
    h_ = h;
    heights_ = std::move(heights01);
    return true;
}

float TerrainData::GetHeight(int x, int z) const {
    if (heights_.empty()) return 0;
    x = std::clamp(x, 0, w_ - 1);
    z = std::clamp(z, 0, h_ - 1);
    return heights_[static_cast<size_t>(z) * static_cast<size_t>(w_) + static_cast<size_t>(x)] * size.y;
}

Bounds TerrainData::bounds() const {
    float lo = 0, hi = 0;
    if (!heights_.empty()) {
        auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
        lo = *mn * size.y;
        hi = *mx * size.y;
        if (lo > hi) std::swap(lo, hi);  // a negative size.y
    }
    return Bounds::FromMinMax({0, lo, 0}, {size.x, hi, size.z});
}

std::vector<Terrain*> Terrain::activeTerrains(const Scene* scene) {
    std::vector<Terrain*> out;
    ForEachActiveObject(scene, [&](SceneObject& o) {
        for (size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.component(i);
            if (typeid(*c) != typeid(Terrain)) continue;  // exact: Terrain is final
            if (c->enabled() && !c->IsDestroyed()) out.push_back(static_cast<Terrain*>(c));
        }
    });
    return out;
}

void Terrain::Fields(FieldVisitor& v) { Field(v, "terrainData", terrainData); }

RF_COMPONENT(Terrain);

}  // namespace rf
