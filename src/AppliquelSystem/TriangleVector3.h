// One triangle as three corners; the corner order is its winding.
#pragma once

#include "core/Math.h"

namespace rf {

struct TriangleVector3 {
    Vec3 V1, V2, V3;

    TriangleVector3() = default;
    TriangleVector3(Vec3 v1, Vec3 v2, Vec3 v3) : V1(v1), V2(v2), V3(v3) {}
    bool operator==(const TriangleVector3&) const = default;
};

}  // namespace rf
