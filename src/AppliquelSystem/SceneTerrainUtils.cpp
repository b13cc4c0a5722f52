/*
 * Turns the part of a height-field terrain under a decal's world bounds into triangles in decal
 * space. The bounds are taken into sample units with the inverse of the terrain's local-to-world
 * matrix, then rounded and clamped to a cell range. The corners of those cells are mapped once
 * into a shared array, and triangles are built from indices into it. A separate path takes a
 * ready-made cell range and gives terrain-local triangles without any mapping. No state is kept
 * between calls.
 */
#include "AppliquelSystem/SceneTerrainUtils.h"

#include <algorithm>
#include <cmath>

#include "AppliquelSystem/MeshCommonUtils.h"
#include "platform/Terrain.h"

namespace rf {
namespace {

// Far beyond any heightmap, and safe to convert: a huge or non-finite bound must not
// overflow the integer cell indices.
constexpr double kIndexLimit = 1 << 30;

// A NaN bound gives an empty range: its lower end rounds to the top, its upper to the bottom.
int RoundDown(float v) {
    if (std::isnan(v)) return static_cast<int>(kIndexLimit);
    return static_cast<int>(
        std::clamp(std::floor(static_cast<double>(v)), -kIndexLimit, kIndexLimit));
}

int RoundUp(float v) {
    if (std::isnan(v)) return static_cast<int>(-kIndexLimit);
    return static_cast<int>(
        std::clamp(std::ceil(static_cast<double>(v)), -kIndexLimit, kIndexLimit));
}

// A cell lies between two neighbouring samples, so a single row or column of samples encloses
// none.
bool HasCells(const TerrainData& d) {
    return d.heightmapWidth() >= 2 && d.heightmapHeight() >= 2;
}

// Both ends of the range are inclusive and used as given, with no clamping here.
template <class Fn>
void ForEachCellTriangle(const TerrainData& terrain, Vec3i min, Vec3i max, Fn&& fn) {
    for (int i = min.z; i <= max.z; ++i) {
        for (int j = min.x; j <= max.x; ++j) {
            Vec3 p00 = SceneTerrainUtils::GetVertex(terrain, j, i);
            Vec3 p10 = SceneTerrainUtils::GetVertex(terrain, j + 1, i);
            Vec3 p01 = SceneTerrainUtils::GetVertex(terrain, j, i + 1);
            Vec3 p11 = SceneTerrainUtils::GetVertex(terrain, j + 1, i + 1);
            // Both triangles share the diagonal p00-p11 and wind the same way: on flat ground (p01
            // - p00) x (p11 - p00) points to +y for each.
            fn(TriangleVector3(p00, p01, p11));
            fn(TriangleVector3(p00, p11, p10));
        }
    }
}

}  // namespace

std::vector<TriangleVector3> SceneTerrainUtils::GetTriangles(const std::vector<Terrain*>& terrains,
                                                             const Bounds& bounds,
                                                             const Mat4& worldToDecalMatrix) {
    std::vector<TriangleVector3> out;
    // Null entries are skipped; the rest append to one list, which keeps the array order.
    for (const Terrain* t : terrains)
        if (t) AppendTriangles(*t, bounds, worldToDecalMatrix, out);
    return out;
}

std::vector<TriangleVector3> SceneTerrainUtils::GetTriangles(const Terrain& terrain,
                                                             const Bounds& bounds,
                                                             const Mat4& worldToDecalMatrix) {
    std::vector<TriangleVector3> out;
    AppendTriangles(terrain, bounds, worldToDecalMatrix, out);
    return out;
}

bool SceneTerrainUtils::MapCells(const Terrain& terrain, const Bounds& bounds,
                                 const Mat4& worldToDecalMatrix, MappedCells& cells) {
    if (!terrain.terrainData || !HasCells(*terrain.terrainData) || !terrain.sceneObject())
        return false;
    const TerrainData& data = *terrain.terrainData;
    Mat4 l = GetLocalToWorldMatrix(terrain);
    // The right-hand matrix applies first: sample units to world, then world to decal.
    Mat4 terrainToDecalMatrix = worldToDecalMatrix * l;
    Bounds local = Transform(l.Inverse(), bounds);
    GetMinMax(local, data, cells.min, cells.max);
    // Bounds beside the terrain end up here: with 5 samples, local x 7..9 clamps to min 7, max 4.
    if (cells.min.x > cells.max.x || cells.min.z > cells.max.z) return false;
    // The range is inclusive and n cells need n + 1 corners: cells 3..5 are 3 cells with 4
    // corners.
    cells.columns = cells.max.x - cells.min.x + 2;
    int rows = cells.max.z - cells.min.z + 2;
    cells.points.resize(static_cast<size_t>(cells.columns) * static_cast<size_t>(rows));
    // Filling row by row puts corner (c, r) at r * columns + c, the layout ForEachTriangle
    // indexes.
    size_t k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cells.columns; ++c)
            cells.points[k++] = terrainToDecalMatrix.MultiplyPoint(
                GetVertex(data, cells.min.x + c, cells.min.z + r));
    return true;
}

void SceneTerrainUtils::AppendTriangles(const Terrain& terrain, const Bounds& bounds,
                                        const Mat4& worldToDecalMatrix,
                                        std::vector<TriangleVector3>& out) {
    MappedCells cells;
    if (!MapCells(terrain, bounds, worldToDecalMatrix, cells)) return;
    // Two triangles per cell, on top of what earlier terrains already put in out.
    out.reserve(out.size() + 2 * static_cast<size_t>(cells.max.x - cells.min.x + 1) *
                                 static_cast<size_t>(cells.max.z - cells.min.z + 1));
    const std::vector<Vec3>& p = cells.points;
    ForEachTriangle(cells,
                    [&](size_t a, size_t b, size_t c) { out.emplace_back(p[a], p[b], p[c]); });
}

std::vector<TriangleVector3> SceneTerrainUtils::GetTriangles(const TerrainData& terrain, Vec3i min,
                                                             Vec3i max) {
    std::vector<TriangleVector3> out;
    ForEachCellTriangle(terrain, min, max, [&](const TriangleVector3& tri) { out.push_back(tri); });
    return out;
}

Vec3 SceneTerrainUtils::GetVertex(const TerrainData& terrain, int x, int z) {
    return {static_cast<float>(x), terrain.GetHeight(x, z), static_cast<float>(z)};
}

Mat4 SceneTerrainUtils::GetLocalToWorldMatrix(const Terrain& terrain) {
    Vec3 pos = terrain.sceneObject() ? terrain.sceneObject()->position() : Vec3{};
    if (!terrain.terrainData) return Mat4::TRS(pos, Quat::identity(), Vec3::one());
    const TerrainData& d = *terrain.terrainData;
    // One sample along an axis has no cell to spread over: keep the scale finite.
    float cols = static_cast<float>(std::max(d.heightmapWidth() - 1, 1));
    float rows = static_cast<float>(std::max(d.heightmapHeight() - 1, 1));
    // For size.x = 100 and 5 samples the scale is 25, so sample 4 lands on the far edge at 100.
    // Heights are already in world units, hence 1 for y.
    return Mat4::TRS(pos, Quat::identity(), {d.size.x / cols, 1, d.size.z / rows});
}

Bounds SceneTerrainUtils::Transform(const Mat4& matrix, const Bounds& bounds) {
    // Two corners are enough for a matrix that only moves and scales, as the terrain's does; under
    // a rotation they would not bound the box.
    return Bounds::FromMinMax(matrix.MultiplyPoint(bounds.min()),
                              matrix.MultiplyPoint(bounds.max()));
}

TriangleVector3 SceneTerrainUtils::Transform(const Mat4& matrix, const TriangleVector3& triangle) {
    return MeshCommonUtils::Transform(matrix, triangle);
}

void SceneTerrainUtils::GetMinMax(const Bounds& bounds, const TerrainData& terrain, Vec3i& min,
                                  Vec3i& max) {
    Vec3 lo = bounds.min(), hi = bounds.max();
    // Rounding outwards keeps partly covered cells: local x 2.3..4.6 gives 2..5.
    min = {RoundDown(lo.x), RoundDown(lo.y), RoundDown(lo.z)};
    max = {RoundUp(hi.x), RoundUp(hi.y), RoundUp(hi.z)};
    // Only the near end is raised and only the far end lowered, so a range off the terrain stays
    // inverted instead of collapsing onto an edge cell.
    min.x = std::max(min.x, 0);
    min.z = std::max(min.z, 0);
    max.x = std::min(max.x, terrain.heightmapWidth() - 1);
    max.z = std::min(max.z, terrain.heightmapHeight() - 1);
}

}  // namespace rf
