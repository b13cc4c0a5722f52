#include "AppliquelSystem/MeshCommonUtils.h"

#include "platform/Render.h"

namespace rf {
namespace {

template <class Fn>
void ForEachTriangle(const Mesh& mesh, Fn&& fn) {
    const std::vector<Vec3>& p = mesh.vertices;
    const std::vector<int>& t = mesh.triangles;
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < p.size(); };
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        int a = t[i], b = t[i + 1], c = t[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        fn(TriangleVector3(p[static_cast<size_t>(a)], p[static_cast<size_t>(b)], p[static_cast<size_t>(c)]));
    }
}

}  // namespace

std::vector<TriangleVector3> MeshCommonUtils::GetTriangles(const std::vector<MeshFilter*>& objects,
                                                           const Mat4& worldToDecalMatrix) {
    std::vector<TriangleVector3> out;
    for (const MeshFilter* obj : objects)
        if (obj) AppendTriangles(*obj, worldToDecalMatrix, out);
    return out;
}

std::vector<TriangleVector3> MeshCommonUtils::GetTriangles(const MeshFilter& obj, const Mat4& worldToDecalMatrix) {
    std::vector<TriangleVector3> out;
    AppendTriangles(obj, worldToDecalMatrix, out);
    return out;
}

void MeshCommonUtils::AppendTriangles(const MeshFilter& obj, const Mat4& worldToDecalMatrix,
                                      std::vector<TriangleVector3>& out) {
    if (!obj.mesh || !obj.sceneObject()) return;
    Mat4 objToDecalMatrix = worldToDecalMatrix * obj.sceneObject()->localToWorld();
    out.reserve(out.size() + obj.mesh->triangles.size() / 3);
    ForEachTriangle(*obj.mesh, [&](const TriangleVector3& tri) { out.push_back(Transform(objToDecalMatrix, tri)); });
}

std::vector<TriangleVector3> MeshCommonUtils::GetTriangles(const Mesh& mesh) {
    std::vector<TriangleVector3> out;
    out.reserve(mesh.triangles.size() / 3);
    ForEachTriangle(mesh, [&](const TriangleVector3& tri) { out.push_back(tri); });
    return out;
}

TriangleVector3 MeshCommonUtils::Transform(const Mat4& matrix, const TriangleVector3& triangle) {
    return {matrix.MultiplyPoint(triangle.V1), matrix.MultiplyPoint(triangle.V2), matrix.MultiplyPoint(triangle.V3)};
}

}  // namespace rf
