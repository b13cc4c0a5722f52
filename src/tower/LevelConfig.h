// One entry of the level catalogue resource "levels" (kept for authoring tools; no game
// rule reads it).
#pragma once

#include <vector>

#include "core/Fields.h"

namespace rf {

struct LevelConfig {
    int numCars = 6;
    int numSegments = 3;
    float carSpeed = 2;
    float minCarDistance = 2;
    float maxCarDistance = 5;
    std::vector<int> listParts;
    std::vector<int> listFinishParts;

    void Fields(FieldVisitor& v);
};

}  // namespace rf
