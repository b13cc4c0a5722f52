// Triangles of meshes, for decals: read whole from each mesh holder and mapped into decal
// space, in index-list order with the mesh's own winding.
#pragma once

#include <vector>

#include "AppliquelSystem/TriangleVector3.h"
#include "platform/Math.h"

namespace rf {

class Mesh;
class MeshFilter;

class MeshCommonUtils {
public:
    // Every object's triangles, in array order.
    static std::vector<TriangleVector3> GetTriangles(const std::vector<MeshFilter*>& objects,
                                                     const Mat4& worldToDecalMatrix);
    // One object's triangles mapped by worldToDecalMatrix x its local-to-world matrix.
    static std::vector<TriangleVector3> GetTriangles(const MeshFilter& obj, const Mat4& worldToDecalMatrix);
    // The mesh's triangles in its own space. A trailing partial triangle and triangles that
    // index past the positions are skipped.
    static std::vector<TriangleVector3> GetTriangles(const Mesh& mesh);
    // Maps each corner as a point, with the division by w; the corner order is kept.
    static TriangleVector3 Transform(const Mat4& matrix, const TriangleVector3& triangle);

    // obj's vertex positions mapped into decal space (into corners, reused scratch space);
    // returns the mesh's triangle list, or null without a mesh. For callers that read the
    // triangles by index: they must skip what GetTriangles skips.
    static const std::vector<int>* MapVertices(const MeshFilter& obj, const Mat4& worldToDecalMatrix,
                                               std::vector<Vec3>& corners);

    // GetTriangles(obj, ...) appended to out. Each vertex is mapped once, into corners
    // (scratch space the caller may reuse), then the triangles are read from it.
    static void AppendTriangles(const MeshFilter& obj, const Mat4& worldToDecalMatrix,
                                std::vector<TriangleVector3>& out, std::vector<Vec3>& corners);
};

}  // namespace rf
