#include "AppliquelSystem/AppliquelBuilder.h"

#include <cmath>

#include "AppliquelSystem/Appliquel.h"
#include "AppliquelSystem/AppliquellUtils.h"
#include "AppliquelSystem/DecalPoygonUtils.h"
#include "AppliquelSystem/MeshCommonUtils.h"
#include "AppliquelSystem/SceneTerrainUtils.h"
#include "platform/Render.h"
#include "platform/Terrain.h"

namespace rf {
namespace {

// Degrees between a and b; 0 when either is (nearly) the zero vector. In double, so that a
// surface seen exactly edge-on measures 90 and passes the default MaxAngle.
double AngleDeg(Vec3 a, Vec3 b) {
    double aa = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
    double bb = double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z;
    double denom = std::sqrt(aa * bb);
    if (denom < 1e-15) return 0;
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    double c = dot / denom;
    c = c < -1 ? -1 : (c > 1 ? 1 : c);
    return std::acos(c) * 180.0 / 3.14159265358979323846;
}

// A sprite on a texture without texels cannot be mapped: treated as no sprite.
bool Drawable(const Appliquel& decal) {
    return decal.Material && decal.Sprite && decal.Sprite->texture && decal.Sprite->texture->width > 0 &&
           decal.Sprite->texture->height > 0;
}

}  // namespace

MeshCreater AppliquelBuilder::Builder;

void AppliquelBuilder::Build(Appliquel& decal) { Build(Builder, decal); }

void AppliquelBuilder::Build(MeshCreater& builder, Appliquel& decal) {
    MeshFilter* holder = decal.meshFilter();
    MeshRenderer* renderer = decal.meshRenderer();
    if (!holder || !renderer) return;  // not on an object
    if (!Drawable(decal)) {
        holder->mesh.reset();
        renderer->SetSharedMaterial(nullptr);
        return;
    }
    builder.Clear();
    Build_(builder, decal);
    Rect uv = GetUVRect(*decal.Sprite);
    holder->mesh = builder.ToMesh(holder->mesh, uv, decal.Offset);
    renderer->SetSharedMaterial(decal.Material);
}

void AppliquelBuilder::Build_(MeshCreater& builder, const Appliquel& decal) {
    const SceneObject* o = decal.sceneObject();
    if (!o) return;
    std::vector<MeshFilter*> objects = AppliquellUtils::GetAffectedObjects(decal);
    std::vector<Terrain*> terrains = AppliquellUtils::GetAffectedTerrains(decal);
    Bounds bounds = AppliquellUtils::GetBounds(decal);
    // Contains the decal's scale, so it maps the box onto the cube -0.5..0.5.
    Mat4 w = o->worldToLocal();

    std::vector<TriangleVector3> triangles;
    for (const MeshFilter* obj : objects) {
        triangles.clear();
        MeshCommonUtils::AppendTriangles(*obj, w, triangles);
        for (const TriangleVector3& t : triangles)
            if (Filter(t, decal)) AddTriangle(builder, t);
    }
    for (const Terrain* terrain : terrains) {
        triangles.clear();
        SceneTerrainUtils::AppendTriangles(*terrain, bounds, w, triangles);
        for (const TriangleVector3& t : triangles)
            if (Filter(t, decal)) AddTriangle(builder, t);
    }
}

void AppliquelBuilder::AddTriangles(MeshCreater& builder, const std::vector<TriangleVector3>& triangles) {
    for (const TriangleVector3& t : triangles) AddTriangle(builder, t);
}

void AppliquelBuilder::AddTriangle(MeshCreater& builder, const TriangleVector3& triangle) {
    static DecalPoygonUtils::ClippedTriangle clipped;  // reused: builds run on the game thread
    DecalPoygonUtils::ClipTriangle(triangle.V1, triangle.V2, triangle.V3, clipped);
    if (clipped.count > 0) builder.AddPolygon(clipped.points.data(), clipped.count);
}

bool AppliquelBuilder::Filter(const TriangleVector3& triangle, const Appliquel& decal) {
    return AngleDeg({0, 0, -1}, GetNormal(triangle)) <= static_cast<double>(decal.MaxAngle);
}

Vec3 AppliquelBuilder::GetNormal(const TriangleVector3& triangle) {
    return MeshCreater::GetNormal(triangle.V1, triangle.V2, triangle.V3);
}

Rect AppliquelBuilder::GetUVRect(const Sprite& sprite) {
    if (!sprite.texture || sprite.texture->width <= 0 || sprite.texture->height <= 0) return {};
    return ToRect01(sprite.rect, *sprite.texture);
}

Rect AppliquelBuilder::ToRect01(Rect rect, const Texture& texture) {
    auto w = static_cast<float>(texture.width), h = static_cast<float>(texture.height);
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace rf
