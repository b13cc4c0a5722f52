// Triangles of meshes, for decals: read whole from each mesh holder and mapped into decal
// space, in index-list order with the mesh's own winding.
#pragma once

#include <vector>

#include "AppliquelSystem/TriangleVector3.h"
#include "core/Math.h"

namespace rf {

class Mesh;
class MeshFilter;

// A matrix's rows held as plain floats, for mapping many points: Map(p) is MultiplyPoint3x4(p),
// the same sums term for term, without the call. For an affine matrix (last column 0, 0, 0,
// 1) and a finite point it is also MultiplyPoint(p), whose w is then exactly 1.
struct PointMap {
    explicit PointMap(const Mat4& m)
        : affine(m.m[0][3] == 0 && m.m[1][3] == 0 && m.m[2][3] == 0 && m.m[3][3] == 1),
          a00(m.m[0][0]),
          a10(m.m[1][0]),
          a20(m.m[2][0]),
          a30(m.m[3][0]),
          a01(m.m[0][1]),
          a11(m.m[1][1]),
          a21(m.m[2][1]),
          a31(m.m[3][1]),
          a02(m.m[0][2]),
          a12(m.m[1][2]),
          a22(m.m[2][2]),
          a32(m.m[3][2]) {}
    Vec3 Map(const Vec3& p) const {
        return {a00 * p.x + a10 * p.y + a20 * p.z + a30, a01 * p.x + a11 * p.y + a21 * p.z + a31,
                a02 * p.x + a12 * p.y + a22 * p.z + a32};
    }
    bool affine;
    float a00, a10, a20, a30, a01, a11, a21, a31, a02, a12, a22, a32;
};

class MeshCommonUtils {
public:
    // Every object's triangles, in array order.
    static std::vector<TriangleVector3> GetTriangles(const std::vector<MeshFilter*>& objects,
                                                     const Mat4& worldToDecalMatrix);
    // One object's triangles mapped by worldToDecalMatrix x its local-to-world matrix.
    static std::vector<TriangleVector3> GetTriangles(const MeshFilter& obj,
                                                     const Mat4& worldToDecalMatrix);
    // The mesh's triangles in its own space. A trailing partial triangle and triangles that
    // index past the positions are skipped.
    static std::vector<TriangleVector3> GetTriangles(const Mesh& mesh);
    // Maps each corner as a point, with the division by w; the corner order is kept.
    static TriangleVector3 Transform(const Mat4& matrix, const TriangleVector3& triangle);

    // obj's vertex positions mapped into decal space (into corners, reused scratch space);
    // returns the mesh's triangle list, or null without a mesh. For callers that read the
    // triangles by index: they must skip what GetTriangles skips.
    static const std::vector<int>* MapVertices(const MeshFilter& obj,
                                               const Mat4& worldToDecalMatrix,
                                               std::vector<Vec3>& corners);

    // GetTriangles(obj, ...) appended to out. Each vertex is mapped once, into corners
    // (scratch space the caller may reuse), then the triangles are read from it.
    static void AppendTriangles(const MeshFilter& obj, const Mat4& worldToDecalMatrix,
                                std::vector<TriangleVector3>& out, std::vector<Vec3>& corners);
};

}  // namespace rf
