// A tower-settings record: how long the tower is and how densely its rings carry dark walls.
#pragma once

#include <string>

#include "core/Fields.h"

namespace rf {

struct EnemyConfig {
    // Longest tower a record may ask for: five times the longest loop level's. Every ring is
    // a dozen scene objects with colliders, all made when the level starts.
    static constexpr int kMaxLength = 1000;

    int length = 40;          // rings in the tower, top sector included (loop levels overwrite it)
    int startEmpty = 5;       // rings at the top without dark segments
    int fillMain = 10;        // percent chance of a wall per segment in a main stretch
    int sectorFill = 50;      // percent chance of a wall per segment in a sector stretch
    int sectorLenMin = 6;     // sector stretch length, lower bound (included)
    int sectorLenMax = 20;    // sector stretch length, upper bound (excluded)
    int sectorLenRandom = 5;  // main stretch length, upper bound (excluded); lower bound 0

    void Fields(FieldVisitor& v);
    // Empty when the record can build a tower, else the rule it breaks.
    std::string Validate() const;
};

}  // namespace rf
