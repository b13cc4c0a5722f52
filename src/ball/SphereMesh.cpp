/*
 * Turns JSON parameters into a latitude-longitude grid of triangles with normals and texture
 * coordinates. The generator registered at the end runs FromJson first and passes its result to
 * BuildSphereMesh. The builder divides by rings and segments without checking them, so code that
 * fills the parameters itself must keep to the limits FromJson enforces.
 */
#include "ball/SphereMesh.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/Content.h"
#include "platform/Render.h"

namespace rf {

SphereMeshParams SphereMeshParams::FromJson(const Json& params) {
    Content::Params::CheckKeys(
        params, {"radius", "rings", "segments", "latMin", "latMax", "lonMin", "lonMax"});
    SphereMeshParams p;
    p.radius = Content::Params::Number(params, "radius", p.radius);
    p.rings = Content::Params::Whole(params, "rings", p.rings);
    p.segments = Content::Params::Whole(params, "segments", p.segments);
    p.latMin = Content::Params::Number(params, "latMin", p.latMin);
    p.latMax = Content::Params::Number(params, "latMax", p.latMax);
    p.lonMin = Content::Params::Number(params, "lonMin", p.lonMin);
    p.lonMax = Content::Params::Number(params, "lonMax", p.lonMax);
    // Written as a negated test so that NaN, which fails every comparison, is rejected too; the
    // latitude and longitude checks do the same.
    if (!(p.radius > 0)) throw std::invalid_argument("params.radius: must be positive");
    if (p.rings < 1 || p.rings > 128) throw std::invalid_argument("params.rings: must be 1 to 128");
    if (p.segments < 3 || p.segments > 256)
        throw std::invalid_argument("params.segments: must be 3 to 256");
    if (!(p.latMin >= -90 && p.latMin < p.latMax && p.latMax <= 90))
        throw std::invalid_argument("params.latMin, latMax: need -90 <= latMin < latMax <= 90");
    if (!(p.lonMin < p.lonMax && p.lonMax - p.lonMin <= 360))
        throw std::invalid_argument(
            "params.lonMin, lonMax: need lonMin < lonMax, at most 360 apart");
    return p;
}

std::shared_ptr<Mesh> BuildSphereMesh(const SphereMeshParams& p) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> verts;
    // One more column than segments: over a full 360 degrees the last column repeats the first
    // one's positions, so u can reach 1 at the seam. The defaults give 13 * 17 = 221 vertices.
    const int cols = p.segments + 1;
    for (int i = 0; i <= p.rings; ++i) {
        float lat = (p.latMin + (p.latMax - p.latMin) * static_cast<float>(i) / p.rings) * kDeg2Rad;
        for (int j = 0; j <= p.segments; ++j) {
            float lon =
                (p.lonMin + (p.lonMax - p.lonMin) * static_cast<float>(j) / p.segments) * kDeg2Rad;
            // Unit length, so it serves as the normal before scaling; longitude 0 faces +z and 90
            // faces +x.
            Vec3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
            verts.push_back(n * p.radius);
            mesh->normals.push_back(n);
            mesh->uv.push_back(
                {static_cast<float>(j) / p.segments, static_cast<float>(i) / p.rings});
        }
    }
    for (int i = 0; i < p.rings; ++i)
        for (int j = 0; j < p.segments; ++j) {
            // c and d lie one row higher in latitude. With 17 columns, i = 1 and j = 2 give 19,
            // 20, 36, 37. At a pole two corners coincide, leaving one triangle of the quad without
            // area.
            int a = i * cols + j, b = a + 1, c = a + cols, d = c + 1;
            // Counter-clockwise seen from outside, as Mesh::RecalculateNormals expects.
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c, b, d, c});
        }
    mesh->SetVertices(std::move(verts));
    return mesh;
}

namespace {
const Content::Registration kRegister([] {
    Content::AddMeshGenerator("sphere", [](const Json& params) {
        return BuildSphereMesh(SphereMeshParams::FromJson(params));
    });
});
}  // namespace

}  // namespace rf
