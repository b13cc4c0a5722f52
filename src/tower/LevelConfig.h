// One entry of the level catalogue resource "levels" (kept for authoring tools; no game
// rule reads it).
#pragma once

#include <string>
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
    // Empty when the record makes sense (counts, speeds, distances and part numbers not
    // negative, the distances in order), else the rule it breaks.
    std::string Validate() const;
};

}  // namespace rf
