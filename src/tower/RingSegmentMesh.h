// Mesh of one ring segment: a bevelled annular sector about the vertical axis, centred on
// angle 0 (the +z direction), top face at y = 0. Registered as the mesh generator
// "ring_segment" for content files.
#pragma once

#include <memory>

#include "platform/Json.h"

namespace rf {

class Mesh;

struct RingSegmentParams {
    float innerRadius = 0.45f;  // world units
    float outerRadius = 1.25f;
    float height = 0.16f;       // thickness below the top face
    float sweepDeg = 36;        // angular width of the segment
    float gapDeg = 1.5f;        // angle left open between neighbouring segments
    float bevel = 0.03f;        // chamfer of the top edges
    int arcSteps = 8;           // subdivisions of the arc

    // Throws std::invalid_argument naming the parameter for an impossible shape.
    static RingSegmentParams FromJson(const Json& params);
};

std::shared_ptr<Mesh> BuildRingSegmentMesh(const RingSegmentParams& p);

}  // namespace rf
