// The colour palette of a level: background pair, dark walls, ball and the ring ramp.
#pragma once

#include "core/Fields.h"

namespace rf {

struct EnemySkinColor {
    ColorRGBA colBG1{0, 0, 0, 0};   // first background colour
    ColorRGBA colBG2{0, 0, 0, 0};   // second background colour
    ColorRGBA colWall{0, 0, 0, 0};  // dark (deadly) segments
    ColorRGBA colBall{0, 0, 0, 0};  // the ball, the HUD; the finish top is white 40 % towards it
    ColorRGBA colObj1{0, 0, 0, 0};  // top ring, start of the ring ramp
    ColorRGBA colObj2{0, 0, 0, 0};  // bottom ring, end of the ring ramp
    ColorRGBA colObj3{0, 0, 0, 0};  // kept with the palette; unused by the game

    void Fields(FieldVisitor& v);
};

}  // namespace rf
