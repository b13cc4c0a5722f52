/*
 * Hands each palette colour to the visitor under its own member name, with no check on the values.
 */
#include "tower/EnemySkinColor.h"

namespace rf {

void EnemySkinColor::Fields(FieldVisitor& v) {
    Field(v, "colBG1", colBG1);
    Field(v, "colBG2", colBG2);
    Field(v, "colWall", colWall);
    Field(v, "colBall", colBall);
    Field(v, "colObj1", colObj1);
    Field(v, "colObj2", colObj2);
    Field(v, "colObj3", colObj3);
}

}  // namespace rf
