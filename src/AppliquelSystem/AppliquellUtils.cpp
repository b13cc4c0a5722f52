#include "AppliquelSystem/AppliquellUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AppliquelSystem/Appliquel.h"
#include "platform/Render.h"
#include "platform/RenderQuery.h"
#include "platform/Terrain.h"

namespace rf {
namespace {

bool Approximately(float a, float b) {
    float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                               std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(a - b) < tolerance;
}

// Whether o carries an Appliquel (the exact type: Appliquel is final).
bool IsDecal(const SceneObject& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        const Component* c = o.component(i);
        if (IsExactly<Appliquel>(*c) && !c->IsDestroyed()) return true;
    }
    return false;
}

bool OnlyStatic(const Appliquel& decal) { return decal.sceneObject() && decal.sceneObject()->isStatic; }

}  // namespace

Bounds AppliquellUtils::GetBounds(const Appliquel& decal) {
    const SceneObject* o = decal.sceneObject();
    if (!o) return {};
    Vec3 hi = o->lossyScale() * 0.5f;
    Vec3 lo = -hi;
    Quat r = o->rotation();
    Vec3 mn, mx;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        Vec3 p = r * corner;
        mn = i == 0 ? p : Min(mn, p);
        mx = i == 0 ? p : Max(mx, p);
    }
    return {o->position(), (mx - mn) * 0.5f};
}

Bounds AppliquellUtils::GetBounds(const Terrain& terrain) {
    if (!terrain.terrainData || !terrain.sceneObject()) return {};
    Bounds b = terrain.terrainData->bounds();
    b.center += terrain.sceneObject()->position();
    return b;
}

std::vector<MeshFilter*> AppliquellUtils::GetAffectedObjects(const Appliquel& decal) {
    std::vector<MeshFilter*> meshes;
    std::vector<Terrain*> terrains;
    GetReceivers(decal, meshes, terrains);
    return meshes;
}

std::vector<Terrain*> AppliquellUtils::GetAffectedTerrains(const Appliquel& decal) {
    std::vector<MeshFilter*> meshes;
    std::vector<Terrain*> terrains;
    GetReceivers(decal, meshes, terrains);
    return terrains;
}

void AppliquellUtils::GetReceivers(const Appliquel& decal, std::vector<MeshFilter*>& meshes,
                                   std::vector<Terrain*>& terrains) {
    meshes.clear();
    terrains.clear();
    Bounds bounds = GetBounds(decal);
    bool onlyStatic = OnlyStatic(decal);
    // The renderers of ActiveMeshRenderers and the terrains of Terrain::activeTerrains, each
    // in its order, found in one walk. The tests have no side effects, so the cheap ones go
    // first: the object's own flags before its components, the box test before the search
    // for a decal.
    ForEachActiveObject(decal.sceneObject() ? decal.sceneObject()->scene() : nullptr, [&](SceneObject& o) {
        if (onlyStatic && !o.isStatic) return;
        if (!HasLayer(decal.LayerMask, o.layer)) return;
        for (size_t i = 0; i < o.componentCount(); ++i) {
            const Component* c = o.component(i);
            if (c->IsDestroyed()) continue;
            if (IsExactly<MeshRenderer>(*c)) {
                if (!Intersects(static_cast<const MeshRenderer*>(c)->bounds(), bounds)) continue;
                if (IsDecal(o)) continue;  // decals never receive decals, their own included
                MeshFilter* holder = o.Get<MeshFilter>();
                if (holder && holder->mesh) meshes.push_back(holder);
            } else if (IsExactly<Terrain>(*c)) {
                auto* t = const_cast<Terrain*>(static_cast<const Terrain*>(c));
                if (!t->enabled() || !t->terrainData || !Intersects(GetBounds(*t), bounds)) continue;
                terrains.push_back(t);
            }
        }
    });
}

void AppliquellUtils::FixRatio(Appliquel& decal, Vec3& oldScale) {
    SceneObject* o = decal.sceneObject();
    if (!o || !decal.Sprite) return;
    float ratio = decal.Sprite->rect.width / decal.Sprite->rect.height;
    if (!std::isfinite(ratio) || ratio <= 0) return;  // a sprite without area has no shape to keep
    Vec3 scale = o->localScale();
    FixRatio(scale, oldScale, ratio);
    bool changed = o->hasChanged;
    o->SetLocalScale(scale);
    o->hasChanged = changed;
}

void AppliquellUtils::FixRatio(Vec3& scale, Vec3& oldScale, float ratio) {
    if (!Approximately(oldScale.x, scale.x)) {
        scale.y = scale.x / ratio;
    } else if (!Approximately(oldScale.y, scale.y) || !Approximately(scale.x / scale.y, ratio)) {
        scale.x = scale.y * ratio;
    }
    oldScale = scale;
}

bool AppliquellUtils::HasLayer(LayerMask mask, int layer) {
    return (mask.value & (1u << (static_cast<unsigned>(layer) & 31u))) != 0;
}

}  // namespace rf
