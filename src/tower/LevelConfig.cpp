/*
 * Names the record's values for a FieldVisitor and checks their limits, which
 * LevelConfigList::FromJson relies on to refuse a bad entry.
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

std::string LevelConfig::Validate() const {
    if (numCars < 0 || numSegments < 0) return "numCars and numSegments must not be negative";
    // Written as a negated comparison so that NaN fails too: every comparison with NaN is false,
    // and carSpeed < 0 would let it through.
    if (!(carSpeed >= 0) || !(minCarDistance >= 0))
        return "carSpeed and minCarDistance must not be negative";
    if (!(maxCarDistance >= minCarDistance))
        return "maxCarDistance must not be less than minCarDistance";
    for (const std::vector<int>* list : {&listParts, &listFinishParts})
        for (int part : *list)
            if (part < 0) return "listParts and listFinishParts hold part numbers, 0 or more";
    return {};
}

}  // namespace rf
