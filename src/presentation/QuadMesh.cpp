/*
 * Builds a two-triangle rectangle mesh and registers a generator that checks its parameters before
 * building one from them.
 */
#include "presentation/QuadMesh.h"

#include <stdexcept>

#include "platform/Content.h"
#include "platform/Render.h"

namespace rf {

std::shared_ptr<Mesh> BuildQuadMesh(float width, float height) {
    auto m = std::make_shared<Mesh>();
    float w = width / 2, h = height / 2;
    m->SetVertices({{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}});
    m->normals.assign(4, Vec3{0, 0, 1});
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // v runs bottom (0) to top (1) for the gradient
    // Both triangles share the diagonal from corner 0 to corner 2 and run anticlockwise seen from
    // +z, in agreement with the normals.
    m->triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

namespace {
float Size(const Json& params, const char* key) {
    float v = Content::Params::Number(params, key, 2);
    // Written as a negation so that NaN is rejected too.
    if (!(v > 0))
        throw std::invalid_argument(std::string("params.") + key + ": expected a positive number");
    return v;
}

const Content::Registration kRegister([] {
    Content::AddMeshGenerator("quad", [](const Json& params) {
        Content::Params::CheckKeys(params, {"width", "height"});
        return BuildQuadMesh(Size(params, "width"), Size(params, "height"));
    });
});
}  // namespace

}  // namespace rf
