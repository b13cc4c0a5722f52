// Turns a decal into its mesh: the triangles of the receivers in its box that face it are
// clipped to the box, welded, given normals and texture coordinates and pushed off the surface.
#pragma once

#include <vector>

#include "AppliquelSystem/MeshCreater.h"
#include "AppliquelSystem/TriangleVector3.h"

namespace rf {

class Appliquel;
class Services;
class Sprite;
class Texture;

class AppliquelBuilder {
public:
    // The collector every build of a run uses (the run's services keep it); cleared at the
    // start of each build (game thread only).
    static MeshCreater& Builder(Services& run);

    // Material and Sprite are set and the sprite is on a texture with texels. A sprite
    // without texels cannot be mapped, so it counts as no sprite.
    static bool HasImage(const Appliquel& decal);

    // Build(Builder(its run), decal), for a decal in a scene.
    static void Build(Appliquel& decal);
    // Rebuilds the decal's mesh (the same mesh object when it has one) and sets its
    // renderer's material. Without an image (HasImage) the decal loses its mesh and its
    // renderer's material.
    static void Build(MeshCreater& builder, Appliquel& decal);
    // Fills builder with the decal's geometry: mesh triangles first, then terrain triangles.
    static void Build_(MeshCreater& builder, const Appliquel& decal);
    static void AddTriangles(MeshCreater& builder, const std::vector<TriangleVector3>& triangles);
    // Clips the triangle to the decal cube and adds what is left as a fan.
    static void AddTriangle(MeshCreater& builder, const TriangleVector3& triangle);
    // The angle, degrees, between the triangle's decal-space normal and (0, 0, -1) is at most
    // the decal's MaxAngle. A degenerate triangle passes.
    static bool Filter(const TriangleVector3& triangle, const Appliquel& decal);
    static Vec3 GetNormal(const TriangleVector3& triangle);
    // The sprite's rectangle on its texture in 0..1 texture coordinates (empty without texels).
    static Rect GetUVRect(const Sprite& sprite);
    // rect in texels divided by the texture's size in texels.
    static Rect ToRect01(Rect rect, const Texture& texture);
};

}  // namespace rf
