// Mesh of one ring segment: a bevelled annular sector about the vertical axis, centred on
// angle 0 (the +z direction), its top face at y = top. With a sweep of 360 and no gap it is a
// closed ring or, with inner radius 0, a disc or column. Registered as the mesh generator
// "ring_segment" for content files. Triangles wind counter-clockwise seen from outside.
#pragma once

#include <memory>

#include "core/Json.h"

namespace rf {

class Mesh;

struct RingSegmentParams {
    float innerRadius = 0.45f;  // world units
    float outerRadius = 1.25f;
    float height = 0.16f;  // thickness below the top face
    float top = 0;         // height of the top face in the object's frame
    float sweepDeg = 36;   // angular width of the segment
    float gapDeg = 1.5f;   // angle left open between neighbouring segments
    float bevel = 0.03f;   // chamfer of the top edges
    int arcSteps = 8;      // subdivisions of the arc
    // Writes the mesh in a frame whose +z points down (x, z, -y of the upright shape), for
    // segments that are tilted a quarter turn about x so decals project onto their top face.
    bool zDown = false;
    // Distance from the ring's axis to the mesh's origin along angle 0, so that a segment's
    // object can stand at its own centre (0.85 for the middle of the usual radii) while the
    // ring looks the same. 0 puts the origin on the axis.
    float originRadius = 0;

    // Throws std::invalid_argument naming the parameter for an impossible shape.
    static RingSegmentParams FromJson(const Json& params);
};

std::shared_ptr<Mesh> BuildRingSegmentMesh(const RingSegmentParams& p);

}  // namespace rf
