// Mesh of the ball: a UV sphere, or a patch of one (a latitude and longitude window), which
// makes the shards of the shattered ball. Registered as the mesh generator "sphere".
#pragma once

#include <memory>

#include "core/Json.h"

namespace rf {

class Mesh;

struct SphereMeshParams {
    float radius = 0.15f;             // world units
    int rings = 12;                   // subdivisions from latMin to latMax
    int segments = 16;                // subdivisions from lonMin to lonMax
    float latMin = -90, latMax = 90;  // degrees, -90 the bottom pole
    float lonMin = 0, lonMax = 360;   // degrees about the vertical axis

    // Throws std::invalid_argument naming the parameter for an impossible shape.
    static SphereMeshParams FromJson(const Json& params);
};

std::shared_ptr<Mesh> BuildSphereMesh(const SphereMeshParams& p);

}  // namespace rf
