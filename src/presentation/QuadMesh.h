// A flat rectangle facing +z, centred on the origin: the background's surface. Registered
// as the mesh generator "quad" (params: "width", "height", both 2 by default, so that the
// default quad spans clip space for a full-screen draw).
#pragma once

#include <memory>

namespace rf {

class Mesh;

std::shared_ptr<Mesh> BuildQuadMesh(float width, float height);

}  // namespace rf
