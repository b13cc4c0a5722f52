/*
 * Reads the triangles of meshes through their index lists, either in the mesh's own space or
 * mapped into decal space. For an object, MapVertices first transforms all vertex positions into a
 * scratch list, and ForEachTriangle then picks corners from that list by index, so shared vertices
 * cost one transform. The scratch list is overwritten for each object, which is why its triangles
 * are appended to the output before the next object is mapped.
 */
#include "AppliquelSystem/MeshCommonUtils.h"

#include <cmath>

#include "platform/Render.h"

namespace rf {
namespace {

template <class Fn>
void ForEachTriangle(const std::vector<Vec3>& p, const std::vector<int>& t, Fn&& fn) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < p.size(); };
    // With 7 indices, i takes 0 and 3, and the seventh index is ignored.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        int a = t[i], b = t[i + 1], c = t[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        fn(TriangleVector3(p[static_cast<size_t>(a)], p[static_cast<size_t>(b)],
                           p[static_cast<size_t>(c)]));
    }
}

}  // namespace

std::vector<TriangleVector3> MeshCommonUtils::GetTriangles(const std::vector<MeshFilter*>& objects,
                                                           const Mat4& worldToDecalMatrix) {
    std::vector<TriangleVector3> out;
    std::vector<Vec3> corners;
    for (const MeshFilter* obj : objects)
        if (obj) AppendTriangles(*obj, worldToDecalMatrix, out, corners);
    return out;
}

std::vector<TriangleVector3> MeshCommonUtils::GetTriangles(const MeshFilter& obj,
                                                           const Mat4& worldToDecalMatrix) {
    std::vector<TriangleVector3> out;
    std::vector<Vec3> corners;
    AppendTriangles(obj, worldToDecalMatrix, out, corners);
    return out;
}

const std::vector<int>* MeshCommonUtils::MapVertices(const MeshFilter& obj,
                                                     const Mat4& worldToDecalMatrix,
                                                     std::vector<Vec3>& corners) {
    if (!obj.mesh || !obj.sceneObject()) return nullptr;
    const Mesh& mesh = *obj.mesh;
    // The right-hand matrix applies first: local to world, then world to decal.
    Mat4 objToDecalMatrix = worldToDecalMatrix * obj.sceneObject()->localToWorld();
    // Mapping a point is the same whichever triangle asks, so each vertex is mapped once.
    corners.resize(mesh.vertices.size());
    const PointMap map(
        objToDecalMatrix);  // in locals: the stores into corners could alias a matrix
    const Vec3* in = mesh.vertices.data();
    Vec3* out = corners.data();
    for (size_t i = 0, n = corners.size(); i < n; ++i) {
        const Vec3 p = in[i];
        // x - x is 0 exactly when x is finite (an infinity or a NaN gives NaN).
        bool finite = (p.x - p.x) + (p.y - p.y) + (p.z - p.z) == 0;
        // The short route leaves out w, which is exactly 1 only for an affine matrix and a finite
        // point. With an infinite coordinate, 0 * infinity makes w NaN, so such points take the
        // full product and keep its result.
        out[i] = map.affine && finite ? map.Map(p) : objToDecalMatrix.MultiplyPoint(p);
    }
    // Points into the mesh's own list, so it must not be used after the mesh is gone.
    return &mesh.triangles;
}

void MeshCommonUtils::AppendTriangles(const MeshFilter& obj, const Mat4& worldToDecalMatrix,
                                      std::vector<TriangleVector3>& out,
                                      std::vector<Vec3>& corners) {
    const std::vector<int>* triangles = MapVertices(obj, worldToDecalMatrix, corners);
    if (!triangles) return;
    // An upper bound, as triangles with invalid indices are dropped.
    out.reserve(out.size() + triangles->size() / 3);
    ForEachTriangle(corners, *triangles, [&](const TriangleVector3& tri) { out.push_back(tri); });
}

std::vector<TriangleVector3> MeshCommonUtils::GetTriangles(const Mesh& mesh) {
    std::vector<TriangleVector3> out;
    out.reserve(mesh.triangles.size() / 3);
    ForEachTriangle(mesh.vertices, mesh.triangles,
                    [&](const TriangleVector3& tri) { out.push_back(tri); });
    return out;
}

TriangleVector3 MeshCommonUtils::Transform(const Mat4& matrix, const TriangleVector3& triangle) {
    return {matrix.MultiplyPoint(triangle.V1), matrix.MultiplyPoint(triangle.V2),
            matrix.MultiplyPoint(triangle.V3)};
}

}  // namespace rf
