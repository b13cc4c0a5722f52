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

bool OnlyStatic(const Appliquel& decal) {
    return decal.sceneObject() && decal.sceneObject()->isStatic;
}

// Whether the world bounds of the renderer on o are certainly apart from box, found without
// o's own world matrix: a spinning tower makes those of all its segments anew every frame,
// and a splat looks at a few of them. The bounds lie in a ball around the world place of o's
// origin, of radius |c| + sqrt(3) |e| (the mesh's local bounds) times the largest stretch of
// o's world matrix, which is at most the largest of o's local scales times the parent's
// stretch, itself at most the root of the sum of the squares of the parent matrix's 3x3 part.
// A thousandth of slack more than covers the rounding of these sums.
struct FarTest {
    const Bounds& box;
    const SceneObject* parent = nullptr;
    bool known = false;
    Mat4 parentWorld;
    float parentStretch = 1;

    bool Apart(const SceneObject& o, const MeshFilter* holder) {
        if (!holder || !holder->mesh || holder->mesh->vertices.empty()) return false;
        if (!known || o.parent() != parent) {
            parent = o.parent();
            known = true;
            parentWorld = parent ? parent->localToWorld() : Mat4{};
            float sum = 0;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) sum += parentWorld.m[c][r] * parentWorld.m[c][r];
            parentStretch = parent ? std::sqrt(sum) : 1;
        }
        const Bounds& local = holder->mesh->bounds();
        Vec3 s = o.localScale();
        float stretch = parentStretch * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        float radius = stretch * (Length(local.center) + 1.7320509f * Length(local.extents));
        if (!std::isfinite(radius)) return false;
        Vec3 at = parentWorld.MultiplyPoint3x4(o.localPosition());
        Vec3 lo = box.min(), hi = box.max();
        Vec3 out = Max(Max(lo - at, at - hi), Vec3{});  // from the box to the point, per axis
        float reach = radius * 1.001f + 1e-4f;
        return Dot(out, out) > reach * reach;
    }
};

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
    FarTest far{bounds, nullptr, false, {}, 1};
    ForEachActiveObject(
        decal.sceneObject() ? decal.sceneObject()->scene() : nullptr, [&](SceneObject& o) {
            if (onlyStatic && !o.isStatic) return;
            if (!HasLayer(decal.LayerMask, o.layer)) return;
            for (size_t i = 0; i < o.componentCount(); ++i) {
                const Component* c = o.component(i);
                if (c->IsDestroyed()) continue;
                if (IsExactly<MeshRenderer>(*c)) {
                    MeshFilter* holder = o.Get<MeshFilter>();
                    if (far.Apart(o, holder)) continue;
                    if (!Intersects(static_cast<const MeshRenderer*>(c)->bounds(), bounds))
                        continue;
                    if (IsDecal(o)) continue;  // decals never receive decals, their own included
                    if (holder && holder->mesh) meshes.push_back(holder);
                } else if (IsExactly<Terrain>(*c)) {
                    auto* t = const_cast<Terrain*>(static_cast<const Terrain*>(c));
                    if (!t->enabled() || !t->terrainData || !Intersects(GetBounds(*t), bounds))
                        continue;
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
