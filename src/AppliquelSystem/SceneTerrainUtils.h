// Triangles of height-field terrains, for decals: only the cells under the decal's world
// bounds, two per cell, rows outer and columns inner, mapped into decal space.
//
// Terrain-local space here: x is the sample column (0 .. w - 1), z the sample row
// (0 .. h - 1), y the height in world units.
#pragma once

#include <vector>

#include "AppliquelSystem/TriangleVector3.h"
#include "core/Math.h"

namespace rf {

class Terrain;
class TerrainData;

class SceneTerrainUtils {
public:
    // Every terrain's triangles under bounds (world), in array order.
    static std::vector<TriangleVector3> GetTriangles(const std::vector<Terrain*>& terrains,
                                                     const Bounds& bounds,
                                                     const Mat4& worldToDecalMatrix);
    // One terrain's triangles under bounds, mapped into decal space. A terrain without data,
    // or with fewer than 2 samples along x or z, has no cells.
    static std::vector<TriangleVector3> GetTriangles(const Terrain& terrain, const Bounds& bounds,
                                                     const Mat4& worldToDecalMatrix);
    // Cells (j, i) for rows i = min.z..max.z and columns j = min.x..max.x, terrain-local:
    // (p00, p01, p11) then (p00, p11, p10), pRC being the corner at column j + R, row i + C.
    static std::vector<TriangleVector3> GetTriangles(const TerrainData& terrain, Vec3i min,
                                                     Vec3i max);
    // (x, height at sample (x, z), z); past the last sample the height is the edge's.
    static Vec3 GetVertex(const TerrainData& terrain, int x, int z);
    // Translation = the terrain object's world position, no rotation, scale =
    // (size.x / (w - 1), 1, size.z / (h - 1)).
    static Mat4 GetLocalToWorldMatrix(const Terrain& terrain);
    // Maps the minimum and the maximum corner as points (not re-sorted).
    static Bounds Transform(const Mat4& matrix, const Bounds& bounds);
    static TriangleVector3 Transform(const Mat4& matrix, const TriangleVector3& triangle);
    // The cell range under bounds (terrain-local): min rounded down and max up, x and z
    // clamped to 0 .. w - 1 and 0 .. h - 1; y rounded only. An empty range has min > max.
    static void GetMinMax(const Bounds& bounds, const TerrainData& terrain, Vec3i& min, Vec3i& max);

    // GetTriangles(terrain, bounds, worldToDecalMatrix) appended to out.
    static void AppendTriangles(const Terrain& terrain, const Bounds& bounds,
                                const Mat4& worldToDecalMatrix, std::vector<TriangleVector3>& out);

    // The corners of the cells under a decal, each mapped into decal space once.
    struct MappedCells {
        Vec3i min, max;            // the cell range
        int columns = 0;           // corners per row: max.x - min.x + 2
        std::vector<Vec3> points;  // corner (min.x + c, min.z + r) at r * columns + c
    };
    // Fills cells for the terrain under bounds; false when there is no cell to cover.
    static bool MapCells(const Terrain& terrain, const Bounds& bounds,
                         const Mat4& worldToDecalMatrix, MappedCells& cells);
    // fn(a, b, c) with indices into cells.points for each triangle, in GetTriangles' order.
    template <class Fn>
    static void ForEachTriangle(const MappedCells& cells, Fn&& fn) {
        int rows = cells.max.z - cells.min.z + 1, cols = cells.max.x - cells.min.x + 1;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                size_t p00 = static_cast<size_t>(i * cells.columns + j), p10 = p00 + 1;
                size_t p01 = p00 + static_cast<size_t>(cells.columns), p11 = p01 + 1;
                fn(p00, p01, p11);
                fn(p00, p11, p10);
            }
        }
    }
};

}  // namespace rf
