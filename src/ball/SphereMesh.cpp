#include "ball/SphereMesh.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/Content.h"
#include "platform/Render.h"

namespace rf {

namespace {

float Num(const Json& params, const char* key, float def) {
    if (!params.contains(key)) return def;
    const Json& v = params[key];
    if (!v.is_number()) throw std::invalid_argument(std::string("params.") + key + ": expected a number");
    return v.get<float>();
}

int Whole(const Json& params, const char* key, int def) {
    if (!params.contains(key)) return def;
    const Json& v = params[key];
    if (!v.is_number_integer())
        throw std::invalid_argument(std::string("params.") + key + ": expected a whole number");
    return v.get<int>();
}

}  // namespace

SphereMeshParams SphereMeshParams::FromJson(const Json& params) {
    if (!params.is_object()) throw std::invalid_argument("params: expected an object");
    static const char* kKeys[] = {"radius", "rings", "segments", "latMin", "latMax", "lonMin", "lonMax"};
    for (auto it = params.begin(); it != params.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) throw std::invalid_argument("params." + it.key() + ": unknown parameter");
    }
    SphereMeshParams p;
    p.radius = Num(params, "radius", p.radius);
    p.rings = Whole(params, "rings", p.rings);
    p.segments = Whole(params, "segments", p.segments);
    p.latMin = Num(params, "latMin", p.latMin);
    p.latMax = Num(params, "latMax", p.latMax);
    p.lonMin = Num(params, "lonMin", p.lonMin);
    p.lonMax = Num(params, "lonMax", p.lonMax);
    if (!(p.radius > 0)) throw std::invalid_argument("params.radius: must be positive");
    if (p.rings < 1 || p.rings > 128) throw std::invalid_argument("params.rings: must be 1 to 128");
    if (p.segments < 3 || p.segments > 256) throw std::invalid_argument("params.segments: must be 3 to 256");
    if (!(p.latMin >= -90 && p.latMin < p.latMax && p.latMax <= 90))
        throw std::invalid_argument("params.latMin, latMax: need -90 <= latMin < latMax <= 90");
    if (!(p.lonMin < p.lonMax && p.lonMax - p.lonMin <= 360))
        throw std::invalid_argument("params.lonMin, lonMax: need lonMin < lonMax, at most 360 apart");
    return p;
}

std::shared_ptr<Mesh> BuildSphereMesh(const SphereMeshParams& p) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> verts;
    const int cols = p.segments + 1;
    for (int i = 0; i <= p.rings; ++i) {
        float lat = (p.latMin + (p.latMax - p.latMin) * static_cast<float>(i) / p.rings) * kDeg2Rad;
        for (int j = 0; j <= p.segments; ++j) {
            float lon = (p.lonMin + (p.lonMax - p.lonMin) * static_cast<float>(j) / p.segments) * kDeg2Rad;
            Vec3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
            verts.push_back(n * p.radius);
            mesh->normals.push_back(n);
            mesh->uv.push_back({static_cast<float>(j) / p.segments, static_cast<float>(i) / p.rings});
        }
    }
    for (int i = 0; i < p.rings; ++i)
        for (int j = 0; j < p.segments; ++j) {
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
