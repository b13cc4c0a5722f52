/*
 * Lists a settings record's values by name for a FieldVisitor and checks that LevelController can
 * build a tower from them, returning the first broken rule as text or an empty string.
 */
#include "tower/EnemyConfig.h"

namespace rf {

void EnemyConfig::Fields(FieldVisitor& v) {
    Field(v, "length", length);
    Field(v, "startEmpty", startEmpty);
    Field(v, "fillMain", fillMain);
    Field(v, "sectorFill", sectorFill);
    Field(v, "sectorLenMin", sectorLenMin);
    Field(v, "sectorLenMax", sectorLenMax);
    Field(v, "sectorLenRandom", sectorLenRandom);
}

std::string EnemyConfig::Validate() const {
    // The colour ramp divides by length - 1; every stretch pass must advance; the top
    // sector must fit in the tower so that exactly length rings are built.
    if (length < 2) return "length must be at least 2 (got " + std::to_string(length) + ")";
    if (length > kMaxLength)
        return "length must be at most " + std::to_string(kMaxLength) + " (got " +
               std::to_string(length) + ")";
    if (startEmpty < 0) return "startEmpty must not be negative";
    if (startEmpty > length)
        return "startEmpty (" + std::to_string(startEmpty) + ") must not exceed length (" +
               std::to_string(length) + ")";
    // Each chance is compared with a draw from 0 to 99, so 0 gives no wall and 100 marks every
    // segment before FillArrayWall reopens one.
    if (fillMain < 0 || fillMain > 100 || sectorFill < 0 || sectorFill > 100)
        return "fillMain and sectorFill are percent chances, 0 to 100 (got " +
               std::to_string(fillMain) + " and " + std::to_string(sectorFill) + ")";
    if (sectorLenRandom < 1) return "sectorLenRandom must be at least 1";
    if (sectorLenMin < 1) return "sectorLenMin must be at least 1";
    // The upper bound is excluded from the draw, so equal bounds would leave no length to pick; 6
    // and 7 give a stretch of 6.
    if (sectorLenMax <= sectorLenMin)
        return "sectorLenMax (" + std::to_string(sectorLenMax) +
               ") must be greater than sectorLenMin (" + std::to_string(sectorLenMin) + ")";
    return {};
}

}  // namespace rf
