// Collects one decal mesh: clipped polygons become a fan of triangles over welded vertices
// (decal space), then a mesh with normals, texture coordinates and a push off the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AppliquelSystem/WeldGrid.h"
#include "core/Math.h"

namespace rf {

class Mesh;

class MeshCreater {
public:
    // Corners closer than this (decal space, strictly) become one vertex: the first added.
    static constexpr float kWeldDistance = 0.01f;

    // How FindVertex looks for a close vertex. Both give the same answer; LinearScan tests
    // every vertex from index 0 up and is kept as the reference for tests and benchmarks.
    enum class Weld { Grid, LinearScan };

    explicit MeshCreater(Weld weld = Weld::Grid) : weld_(weld) {}

    // Welded positions in order of first addition, and three indices per triangle. Add
    // vertices only through AddVertex_ or AddPolygon, which keep the weld grid in step (a
    // list changed otherwise makes the grid rebuild itself at the next search).
    std::vector<Vec3> vertices;
    std::vector<int32_t> indices;

    void Clear();
    // Adds a convex polygon as a fan from its first corner, keeping its winding. The first
    // corner is welded in before the others, so one or two corners add it and no triangle.
    void AddPolygon(const std::vector<Vec3>& poly);
    void AddPolygon(const Vec3* poly, int count);
    // Index of the vertex within the weld distance of vertex, appending it when there is none.
    int AddVertex_(const Vec3& vertex);
    // The lowest index whose position is closer than the weld distance, or -1.
    int FindVertex(const Vec3& vertex) const;

    // Writes the collected geometry into mesh (made and named "Appliquel" when null) and
    // returns it. uvRect is the sprite's area of its texture (0..1); offset is in decal units.
    std::shared_ptr<Mesh> ToMesh(std::shared_ptr<Mesh> mesh, Rect uvRect, float offset) const;
    // Clears mesh, then, when there are triangles, sets its positions, normals, first
    // texture coordinates and triangle list. The collector's own lists stay as they are.
    void ToMesh_(Mesh& mesh, Rect uvRect, float offset) const;

    // Per vertex, the normalised sum of the unit normals of the triangles using it (zero
    // for a vertex in no triangle).
    static std::vector<Vec3> GetNormals(const std::vector<Vec3>& vertices,
                                        const std::vector<int32_t>& indices);
    // normalise(cross(v2 - v1, v3 - v1)); zero for a degenerate triangle.
    // Inline, with the corners by reference: a decal build asks for one per candidate
    // triangle, and a call that passes three Vec3 by value costs more than the arithmetic.
    static Vec3 GetNormal(const Vec3& v1, const Vec3& v2, const Vec3& v3) {
        return Normalize(Cross(v2 - v1, v3 - v1));
    }
    static std::vector<Vec2> GetUVs(const std::vector<Vec3>& vertices, Rect uvRect);
    // x -0.5..0.5 maps onto the rectangle's width and y onto its height, clamped to it.
    static Vec2 GetUVs(Vec3 vertex, Rect uvRect);
    // Moves every vertex by its normal times offset.
    static void Push(std::vector<Vec3>& vertices, const std::vector<Vec3>& normals, float offset);

private:
    Weld weld_;
    mutable WeldGrid grid_;  // mirrors vertices; rebuilt if they were changed behind its back
};

}  // namespace rf
