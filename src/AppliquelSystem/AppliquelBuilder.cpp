#include "AppliquelSystem/AppliquelBuilder.h"

#include <cmath>
#include <cstring>

#include "AppliquelSystem/Appliquel.h"
#include "AppliquelSystem/AppliquellUtils.h"
#include "AppliquelSystem/DecalPoygonUtils.h"
#include "AppliquelSystem/MeshCommonUtils.h"
#include "AppliquelSystem/SceneTerrainUtils.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "platform/Terrain.h"

namespace rf {
namespace {

// What the builds of a run keep from one to the next: the collector, and scratch lists kept for
// their capacity (builds run one at a time on the game thread).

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

// Whether dot / sqrt(l2) > k (l2 > 0), by squares.
bool CosineAbove(double dot, double l2, double k) {
    if (k >= 0) return dot > 0 && dot * dot > k * k * l2;
    return dot >= 0 || dot * dot < k * k * l2;
}

// Filter's angle test for the triangle a, b, c without normalising its normal in float or
// taking an arc cosine, when the answer is clear: the cosine from the raw cross product (in
// double) is within 1e-6 of the one Filter measures from the normalised float normal (their
// difference is the rounding of the normalisation, a few 1e-7 at most). Near the limit, or
// near the length below which the normal is zero (angle 0), Filter's own arithmetic decides.
bool FacesWithin(const Vec3& a, const Vec3& b, const Vec3& c, double maxAngleDeg, double cosMax) {
    Vec3 n = Cross(b - a, c - a);  // the normal before normalisation, as GetNormal computes it
    double nx = n.x, ny = n.y, nz = n.z;
    double l2 = nx * nx + ny * ny + nz * nz;
    constexpr double kZero = 0.00001 * 0.00001;  // Normalize's length limit, squared
    if (l2 < kZero * 0.99) return true;          // a zero normal: angle 0
    if (l2 > kZero * 1.01) {
        // The cosine against the view direction (0, 0, -1) is -nz / sqrt(l2); compared by
        // squares, without the root.
        if (CosineAbove(-nz, l2, cosMax + 1e-6)) return true;
        if (!CosineAbove(-nz, l2, cosMax - 1e-6)) return false;
    }
    return AngleDeg({0, 0, -1}, Normalize(n)) <= maxAngleDeg;  // also a NaN normal
}

bool SameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

// Lists kept from build to build, their room reused (builds run one at a time on the game
// thread).
struct BuildScratch {
    std::vector<MeshFilter*> objects;
    std::vector<Terrain*> terrains;
    std::vector<Vec3> corners;  // a mesh's vertices in decal space
    SceneTerrainUtils::MappedCells cells;
    // Per corner of the receiver at hand: its DecalPoygonUtils::Classify code, and its vertex
    // in the builder once welded (-1 before).
    std::vector<unsigned> codes;
    std::vector<int> welded;
    DecalPoygonUtils::ClippedTriangle clipped;
};

// What the builds of a run keep from one to the next: the collector, and the scratch lists.
struct RunBuilds {
    MeshCreater builder;
    BuildScratch scratch;
};

// Adds the receivers' triangles to the builder, one receiver at a time: exactly the triangles
// and order of MeshCommonUtils::GetTriangles and SceneTerrainUtils::GetTriangles, each
// filtered and added, with shortcuts that change no result:
// - a triangle that surely clips to nothing (DecalPoygonUtils::Culled) is dropped before the
//   angle test, and so is a receiver all of whose triangles are;
// - every corner is mapped and classified against the cube once, not once per triangle;
// - the angle test is decided from the raw normal where that is clear (FacesWithin);
// - a finite corner, once welded, always welds to the same vertex (vertices are only
//   appended), so its index is kept per corner: for a triangle wholly inside, which the clip
//   passes unchanged, and for the corners a clipped polygon keeps. A corner that is not finite
//   (code 0) is within no distance of anything, itself included, so each addition appends it
//   again, as in the plain build.
class ReceiverClipper {
public:
    ReceiverClipper(MeshCreater& builder, const Appliquel& decal, BuildScratch& scratch)
        : builder_(builder),
          s_(scratch),
          maxAngle_(decal.MaxAngle),
          cosMax_(std::cos(maxAngle_ * 3.14159265358979323846 / 180.0)) {}

    // w: world to decal space.
    void AddMesh(const MeshFilter& obj, const Mat4& w);
    void AddTerrain(const Terrain& terrain, const Bounds& bounds, const Mat4& w);

private:
    // Classifies n corners, code(i) giving corner i's code; false when every triangle of them
    // is Culled.
    template <class Code>
    bool Classify(size_t n, Code&& code);
    // Corner k of p as a vertex of the builder.
    int Weld(const std::vector<Vec3>& p, size_t k);
    // Triangle a, b, c of the corners p, which is not Culled (its callers test that first).
    void Add(const std::vector<Vec3>& p, size_t a, size_t b, size_t c);
    // Add for a triangle that is neither wholly inside nor surely outside.
    void AddClipped(const std::vector<Vec3>& p, size_t a, size_t b, size_t c);

    MeshCreater& builder_;
    BuildScratch& s_;
    double maxAngle_, cosMax_;
};

template <class Code>
bool ReceiverClipper::Classify(size_t n, Code&& code) {
    s_.codes.resize(n);
    s_.welded.assign(n, -1);
    // Through a plain pointer: the compiler cannot tell that the codes' stores leave the
    // points (and the lists' own sizes) alone.
    unsigned* out = s_.codes.data();
    unsigned all = ~0u, any = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned c = code(i);
        out[i] = c;
        all &= c;
        any |= c;
    }
    // Culled for all the corners is culled for every triangle of them: no triangle has a face
    // bit below the lowest of all, and each has that one in all three corners.
    return n == 0 || !DecalPoygonUtils::Culled(all, any);
}

// Inline: it runs for every corner added, and as a call it cost the terrain build 6 %.
inline int ReceiverClipper::Weld(const std::vector<Vec3>& p, size_t k) {
    if (s_.codes[k] == 0) return builder_.AddVertex_(p[k]);
    if (s_.welded[k] < 0) s_.welded[k] = builder_.AddVertex_(p[k]);
    return s_.welded[k];
}

void ReceiverClipper::Add(const std::vector<Vec3>& p, size_t a, size_t b, size_t c) {
    if (!FacesWithin(p[a], p[b], p[c], maxAngle_, cosMax_)) return;
    const std::vector<unsigned>& codes = s_.codes;
    if ((codes[a] & codes[b] & codes[c]) != DecalPoygonUtils::kInside) {
        AddClipped(p, a, b, c);
        return;
    }
    // AddPolygon of the unchanged triangle: corner 0, then 1 and 2.
    int i0 = Weld(p, a), i1 = Weld(p, b), i2 = Weld(p, c);
    builder_.indices.insert(builder_.indices.end(), {i0, i1, i2});
}

void ReceiverClipper::AddClipped(const std::vector<Vec3>& p, size_t a, size_t b, size_t c) {
    DecalPoygonUtils::ClippedTriangle& clipped = s_.clipped;
    DecalPoygonUtils::ClipPasses(p[a], p[b], p[c], clipped);
    if (clipped.count == 0) return;
    // AddPolygon of the clipped polygon, which welds its points in order; a point with a
    // corner's exact position takes that corner's weld.
    auto at = [&](int k) {
        Vec3 q = clipped.points[static_cast<size_t>(k)];
        if (SameBits(q, p[a])) return Weld(p, a);
        if (SameBits(q, p[b])) return Weld(p, b);
        if (SameBits(q, p[c])) return Weld(p, c);
        return builder_.AddVertex_(q);
    };
    int i0 = at(0), i2 = -1;
    for (int k = 1; k + 1 < clipped.count; ++k) {
        int i1 = k == 1 ? at(k) : i2;
        i2 = at(k + 1);
        builder_.indices.insert(builder_.indices.end(), {i0, i1, i2});
    }
}

void ReceiverClipper::AddMesh(const MeshFilter& obj, const Mat4& w) {
    // MeshCommonUtils::MapVertices and Classify in one loop.
    if (!obj.mesh || !obj.sceneObject()) return;
    const Mat4 m = w * obj.sceneObject()->localToWorld();
    const PointMap map(m);
    const std::vector<Vec3>& vertices = obj.mesh->vertices;
    const size_t n = vertices.size();
    s_.corners.resize(n);
    const Vec3* in = vertices.data();
    Vec3* mapped = s_.corners.data();
    bool some = Classify(n, [&](size_t i) {
        Vec3 q = map.affine ? map.Map(in[i]) : m.MultiplyPoint(in[i]);
        unsigned code = DecalPoygonUtils::Classify(q);
        // Not finite: MultiplyPoint's own answer, which differs (all NaN) for a corner that is
        // not finite itself. Such a corner maps to a point that is not finite either.
        if (code == 0) {
            q = m.MultiplyPoint(in[i]);
            code = DecalPoygonUtils::Classify(q);
        }
        mapped[i] = q;
        return code;
    });
    if (!some) return;
    const unsigned* out = s_.codes.data();
    // Most triangles are culled: that test runs here, before the call.
    const std::vector<int>& t = obj.mesh->triangles;
    const int* index = t.data();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // As unsigned, a negative index is past the end too.
        auto a = static_cast<size_t>(static_cast<unsigned>(index[i]));
        auto b = static_cast<size_t>(static_cast<unsigned>(index[i + 1]));
        auto c = static_cast<size_t>(static_cast<unsigned>(index[i + 2]));
        if (a >= n || b >= n || c >= n) continue;
        if (DecalPoygonUtils::Culled(out[a] & out[b] & out[c], out[a] | out[b] | out[c])) continue;
        Add(s_.corners, a, b, c);
    }
}

void ReceiverClipper::AddTerrain(const Terrain& terrain, const Bounds& bounds, const Mat4& w) {
    SceneTerrainUtils::MappedCells& cells = s_.cells;
    if (!SceneTerrainUtils::MapCells(terrain, bounds, w, cells)) return;
    const Vec3* points = cells.points.data();
    if (!Classify(cells.points.size(),
                  [&](size_t i) { return DecalPoygonUtils::Classify(points[i]); }))
        return;
    const std::vector<unsigned>& codes = s_.codes;
    SceneTerrainUtils::ForEachTriangle(cells, [&](size_t a, size_t b, size_t c) {
        if (!DecalPoygonUtils::Culled(codes[a] & codes[b] & codes[c],
                                      codes[a] | codes[b] | codes[c]))
            Add(cells.points, a, b, c);
    });
}

}  // namespace

bool AppliquelBuilder::HasImage(const Appliquel& decal) {
    return decal.Material && decal.Sprite && decal.Sprite->texture &&
           decal.Sprite->texture->width > 0 && decal.Sprite->texture->height > 0;
}

MeshCreater& AppliquelBuilder::Builder(Services& run) {
    return run.Get<RunBuilds>().builder;
}

void AppliquelBuilder::Build(Appliquel& decal) {
    if (decal.sceneObject()) Build(Builder(decal.services()), decal);
}

void AppliquelBuilder::Build(MeshCreater& builder, Appliquel& decal) {
    MeshFilter* holder = decal.meshFilter();
    MeshRenderer* renderer = decal.meshRenderer();
    if (!holder || !renderer) return;  // not on an object
    if (!HasImage(decal)) {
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
    // Scratch lists kept from build to build of the run.
    BuildScratch& scratch = o->scene()->services().Get<RunBuilds>().scratch;
    AppliquellUtils::GetReceivers(decal, scratch.objects, scratch.terrains);
    Bounds bounds = AppliquellUtils::GetBounds(decal);
    // Contains the decal's scale, so it maps the box onto the cube -0.5..0.5.
    Mat4 w = o->worldToLocal();
    ReceiverClipper clipper(builder, decal, scratch);
    for (const MeshFilter* obj : scratch.objects) clipper.AddMesh(*obj, w);
    for (const Terrain* terrain : scratch.terrains) clipper.AddTerrain(*terrain, bounds, w);
}

void AppliquelBuilder::AddTriangles(MeshCreater& builder,
                                    const std::vector<TriangleVector3>& triangles) {
    for (const TriangleVector3& t : triangles) AddTriangle(builder, t);
}

void AppliquelBuilder::AddTriangle(MeshCreater& builder, const TriangleVector3& triangle) {
    DecalPoygonUtils::ClippedTriangle clipped;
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
