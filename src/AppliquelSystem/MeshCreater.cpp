/*
 * Turns clipped polygons into an indexed mesh. AddPolygon fans each polygon into triangles and
 * passes its corners through AddVertex_, which reuses a nearby vertex or appends a new one;
 * vertices, indices and the weld grid therefore grow together. ToMesh then derives normals and
 * texture coordinates from the welded positions, and pushes only the mesh's copy outwards, so the
 * collected geometry can be written out again.
 */
#include "AppliquelSystem/MeshCreater.h"

#include "platform/Render.h"

namespace rf {

void MeshCreater::Clear() {
    vertices.clear();
    indices.clear();
    // Emptied with the vertices, since the indices it holds refer to them.
    grid_.Clear();
}

void MeshCreater::AddPolygon(const std::vector<Vec3>& poly) {
    AddPolygon(poly.data(), static_cast<int>(poly.size()));
}

void MeshCreater::AddPolygon(const Vec3* poly, int count) {
    if (count <= 0) return;
    int i0 = AddVertex_(poly[0]);
    // Corner k + 1 is welded at the end of step k and again at the start of step k + 1, with
    // nothing added in between: the second weld gives the same index, so it is reused.
    int i2 = -1;
    // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4). Corners welded together can repeat an
    // index within a triangle.
    for (int k = 1; k < count - 1; ++k) {
        int i1 = k == 1 ? AddVertex_(poly[k]) : i2;
        i2 = AddVertex_(poly[k + 1]);
        indices.push_back(i0);
        indices.push_back(i1);
        indices.push_back(i2);
    }
}

int MeshCreater::AddVertex_(const Vec3& vertex) {
    int found = FindVertex(vertex);
    if (found < 0) {
        vertices.push_back(vertex);
        found = static_cast<int>(vertices.size()) - 1;
        // Inserting each new vertex here keeps the grid's size equal to the list's, so the next
        // search needs no rebuild.
        if (weld_ == Weld::Grid) grid_.Insert(vertex, found);
    }
    return found;
}

int MeshCreater::FindVertex(const Vec3& vertex) const {
    if (weld_ == Weld::LinearScan) {
        // Scanning upwards and stopping at the first hit is what makes the answer the lowest
        // index.
        for (size_t i = 0; i < vertices.size(); ++i)
            if (Distance(vertices[i], vertex) < kWeldDistance) return static_cast<int>(i);
        return -1;
    }
    if (grid_.size() != vertices.size()) {
        grid_.Clear();
        // Each position goes in under its index in vertices, since callers use the index found as
        // a mesh index.
        for (size_t i = 0; i < vertices.size(); ++i) grid_.Insert(vertices[i], static_cast<int>(i));
    }
    return grid_.Find(vertices, vertex, kWeldDistance);
}

std::shared_ptr<Mesh> MeshCreater::ToMesh(std::shared_ptr<Mesh> mesh, Rect uvRect,
                                          float offset) const {
    if (!mesh) {
        mesh = std::make_shared<Mesh>();
        mesh->name = "Appliquel";
    }
    ToMesh_(*mesh, uvRect, offset);
    return mesh;
}

void MeshCreater::ToMesh_(Mesh& mesh, Rect uvRect, float offset) const {
    // Cleared before the early return, so a reused mesh ends up empty when nothing was collected.
    mesh.Clear();
    if (indices.empty()) return;
    // Written straight into the mesh's lists, which keep their memory from the last build.
    mesh.normals = GetNormals(vertices, indices);
    // Texture coordinates come from decal x and y, which a tilted normal would shift: (0.6, 0,
    // 0.8) with offset 0.1 moves x by 0.06.
    mesh.uv.resize(vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k)
        mesh.uv[k] = GetUVs(vertices[k], uvRect);  // before the push
    mesh.vertices = vertices;
    Push(mesh.vertices, mesh.normals, offset);
    // Runs after the push, so the bounds enclose the final positions.
    mesh.RecalculateBounds();
    mesh.triangles.assign(indices.begin(), indices.end());
    mesh.MarkChanged();
}

// Indices are not checked here: each must be a valid position in vertices.
std::vector<Vec3> MeshCreater::GetNormals(const std::vector<Vec3>& vertices,
                                          const std::vector<int32_t>& indices) {
    std::vector<Vec3> n(vertices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        auto a = static_cast<size_t>(indices[t]), b = static_cast<size_t>(indices[t + 1]),
             c = static_cast<size_t>(indices[t + 2]);
        // A unit normal, so a large triangle weighs no more than a small one: faces (0, 0, 1) and
        // (1, 0, 0) give about (0.71, 0, 0.71) at a shared vertex.
        Vec3 face = GetNormal(vertices[a], vertices[b], vertices[c]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (Vec3& v : n) v = Normalize(v);
    return n;
}

std::vector<Vec2> MeshCreater::GetUVs(const std::vector<Vec3>& vertices, Rect uvRect) {
    std::vector<Vec2> uv;
    uv.reserve(vertices.size());
    for (const Vec3& v : vertices) uv.push_back(GetUVs(v, uvRect));
    return uv;
}

// With a rectangle from 0.25 to 0.75 across, x = 0.25 gives weight 0.75 and so u = 0.625.
Vec2 MeshCreater::GetUVs(Vec3 vertex, Rect uvRect) {
    return {LerpF(uvRect.xMin(), uvRect.xMax(), vertex.x + 0.5f),
            LerpF(uvRect.yMin(), uvRect.yMax(), vertex.y + 0.5f)};
}

void MeshCreater::Push(std::vector<Vec3>& vertices, const std::vector<Vec3>& normals,
                       float offset) {
    // Stops at the shorter list, leaving vertices without a normal in place.
    for (size_t k = 0; k < vertices.size() && k < normals.size(); ++k)
        vertices[k] = vertices[k] + normals[k] * offset;
}

}  // namespace rf
