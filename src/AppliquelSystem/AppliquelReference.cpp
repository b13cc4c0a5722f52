/*
 * Collects the receivers of a decal, takes their triangles in decal space, and passes each through
 * the angle test, the clip and the weld into the builder. The builder then yields the mesh. The
 * receiver search, angle test and UV rectangle are shared with AppliquelBuilder, so a comparison
 * cannot reveal errors in those.
 */
#include "AppliquelSystem/AppliquelReference.h"

#include "AppliquelSystem/Appliquel.h"
#include "AppliquelSystem/AppliquelBuilder.h"
#include "AppliquelSystem/AppliquellUtils.h"
#include "AppliquelSystem/DecalPoygonUtils.h"
#include "AppliquelSystem/MeshCommonUtils.h"
#include "AppliquelSystem/SceneTerrainUtils.h"
#include "platform/Render.h"
#include "platform/Terrain.h"

namespace rf {
namespace {

void AddTriangle(MeshCreater& builder, const TriangleVector3& triangle) {
    std::vector<Vec3> clipped = DecalPoygonUtils::Clip({triangle.V1, triangle.V2, triangle.V3});
    if (clipped.empty()) return;
    // The fan from the first corner, each later corner welded as it comes.
    int i0 = builder.AddVertex_(clipped[0]);
    // Five corners give (0,1,2), (0,2,3), (0,3,4); corner 2 is added twice, and if finite welds
    // back to its first index.
    for (size_t k = 1; k + 1 < clipped.size(); ++k) {
        int i1 = builder.AddVertex_(clipped[k]);
        int i2 = builder.AddVertex_(clipped[k + 1]);
        builder.indices.insert(builder.indices.end(), {i0, i1, i2});
    }
}

}  // namespace

void AppliquelReference::Build(MeshCreater& builder, Appliquel& decal) {
    MeshFilter* holder = decal.meshFilter();
    MeshRenderer* renderer = decal.meshRenderer();
    if (!holder || !renderer) return;
    if (!AppliquelBuilder::HasImage(decal)) {
        holder->mesh.reset();
        renderer->SetSharedMaterial(nullptr);
        return;
    }
    // Build_ only appends, so geometry from an earlier build must go first.
    builder.Clear();
    Build_(builder, decal);
    holder->mesh =
        builder.ToMesh(holder->mesh, AppliquelBuilder::GetUVRect(*decal.Sprite), decal.Offset);
    renderer->SetSharedMaterial(decal.Material);
}

void AppliquelReference::Build_(MeshCreater& builder, const Appliquel& decal) {
    const SceneObject* o = decal.sceneObject();
    if (!o) return;
    std::vector<MeshFilter*> objects = AppliquellUtils::GetAffectedObjects(decal);
    std::vector<Terrain*> terrains = AppliquellUtils::GetAffectedTerrains(decal);
    Bounds bounds = AppliquellUtils::GetBounds(decal);
    Mat4 w = o->worldToLocal();
    // Meshes precede terrains as in AppliquelBuilder, because the order of additions decides the
    // vertex numbering. The angle is measured on the whole triangle, before clipping.
    for (const TriangleVector3& t : MeshCommonUtils::GetTriangles(objects, w))
        if (AppliquelBuilder::Filter(t, decal)) AddTriangle(builder, t);
    for (const TriangleVector3& t : SceneTerrainUtils::GetTriangles(terrains, bounds, w))
        if (AppliquelBuilder::Filter(t, decal)) AddTriangle(builder, t);
}

}  // namespace rf
