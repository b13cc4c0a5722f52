/*
 * Keeps a grid of stored heights, turns samples into world-unit heights and a bounding box,
 * gathers a scene's terrains, and builds height data from JSON entries. SetHeights stores the two
 * counts and the list together or not at all, so GetHeight and bounds can index the list without
 * checking its length again. The loader is registered by a static object's constructor. It checks
 * an entry piece by piece, throwing Content::Error at the first fault, before handing the heights
 * over.
 */
#include "platform/Terrain.h"

#include <algorithm>

#include "platform/Content.h"
#include "platform/Registry.h"
#include "platform/RenderQuery.h"

namespace rf {

bool TerrainData::SetHeights(int w, int h, std::vector<float> heights01) {
    // Counts below 1 are refused before the casts, as a negative one would become a huge size_t.
    // Each factor is widened before multiplying: 65536 x 65536 does not fit a 32-bit int.
    if (w < 1 || h < 1 || heights01.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return false;
    w_ = w;
    h_ = h;
    heights_ = std::move(heights01);
    return true;
}

float TerrainData::GetHeight(int x, int z) const {
    // This must precede the clamps: with w_ at 0 the upper bound would be -1, below the lower,
    // which std::clamp does not allow.
    if (heights_.empty()) return 0;
    x = std::clamp(x, 0, w_ - 1);
    z = std::clamp(z, 0, h_ - 1);
    // In a 3 x 2 grid, sample (2, 1) is element 1 * 3 + 2 = 5, the last; a stored 0.5 with size.y
    // 10 reads as 5.
    return heights_[static_cast<size_t>(z) * static_cast<size_t>(w_) + static_cast<size_t>(x)] *
           size.y;
}

Bounds TerrainData::bounds() const {
    // Without samples the box is flat at y 0 but still spans size.x by size.z.
    float lo = 0, hi = 0;
    if (!heights_.empty()) {
        // Nothing is cached, so each call scans the whole grid.
        auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
        lo = *mn * size.y;
        hi = *mx * size.y;
        // Stored 0.2 and 0.8 with size.y -10 give lo -2 and hi -8, which the swap puts in order.
        if (lo > hi) std::swap(lo, hi);  // a negative size.y
    }
    return Bounds::FromMinMax({0, lo, 0}, {size.x, hi, size.z});
}

std::vector<Terrain*> Terrain::activeTerrains(const Scene* scene) {
    std::vector<Terrain*> out;
    ForEachActiveObject(scene, [&](SceneObject& o) {
        for (size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.component(i);
            if (!IsExactly<Terrain>(*c)) continue;  // exact: Terrain is final
            if (c->enabled() && !c->IsDestroyed()) out.push_back(static_cast<Terrain*>(c));
        }
    });
    return out;
}

void Terrain::Fields(FieldVisitor& v) {
    Field(v, "terrainData", terrainData);
}

RF_COMPONENT(Terrain);

namespace {

// {"type": "TerrainData", "name": N, "size": [x, y, z], "samples": [w, h],
//  "heights": [w * h values in 0..1, row by row]}
const Content::Registration kRegister([] {
    Content::AddAssetLoader("TerrainData", [](const Json& e, Services&) -> std::shared_ptr<Asset> {
        // A misspelt optional key would otherwise go unnoticed and leave its default in place.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "type" && it.key() != "name" && it.key() != "size" &&
                it.key() != "samples" && it.key() != "heights")
                throw Content::Error(it.key() + ": unknown key");
        auto data = std::make_shared<TerrainData>();
        if (e.contains("size")) {
            const Json& s = e["size"];
            if (!s.is_array() || s.size() != 3 || !JsonFloat(s[0], data->size.x) ||
                !JsonFloat(s[1], data->size.y) || !JsonFloat(s[2], data->size.z))
                throw Content::Error("size: expected [x, y, z] in world units");
        }
        // The order matters: the type tests come before any get, and the range is compared as
        // int64_t so that a huge number is refused before the narrowing to int below.
        const Json* n = e.contains("samples") ? &e["samples"] : nullptr;
        if (!n || !n->is_array() || n->size() != 2 || !(*n)[0].is_number_integer() ||
            !(*n)[1].is_number_integer() || (*n)[0].get<int64_t>() < 1 ||
            (*n)[1].get<int64_t>() < 1 || (*n)[0].get<int64_t>() > 65536 ||
            (*n)[1].get<int64_t>() > 65536)
            throw Content::Error("samples: expected [w, h], whole numbers from 1 to 65536");
        int w = (*n)[0].get<int>(), h = (*n)[1].get<int>();
        if (!e.contains("heights") || !e["heights"].is_array())
            throw Content::Error("heights: expected a list of w * h numbers in 0..1");
        const Json& list = e["heights"];
        if (list.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
            throw Content::Error("heights: expected " +
                                 std::to_string(static_cast<size_t>(w) * static_cast<size_t>(h)) +
                                 " values for " + std::to_string(w) + " x " + std::to_string(h) +
                                 " samples, got " + std::to_string(list.size()));
        std::vector<float> heights;
        heights.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            // The range is tested as double: 1.0000000001 is refused here, though as a float it
            // would round to 1.
            if (!list[i].is_number() || list[i].get<double>() < 0 || list[i].get<double>() > 1)
                throw Content::Error("heights[" + std::to_string(i) +
                                     "]: expected a number in 0..1");
            heights.push_back(list[i].get<float>());
        }
        // The result needs no check, since the tests above already cover both reasons for a
        // refusal.
        data->SetHeights(w, h, std::move(heights));
        return data;
    });
});

}  // namespace

}  // namespace rf
