/*
 * Hands each member of a level record to a visitor under its own name, with no range checks.
 */
#include "tower/LevelConfig.h"

namespace rf {

void LevelConfig::Fields(FieldVisitor& v) {
    Field(v, "numCars", numCars);
    Field(v, "numSegments", numSegments);
    Field(v, "carSpeed", carSpeed);
    Field(v, "minCarDistance", minCarDistance);
    Field(v, "maxCarDistance", maxCarDistance);
    Field(v, "listParts", listParts);
    Field(v, "listFinishParts", listFinishParts);
}

}  // namespace rf
