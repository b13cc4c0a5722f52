// Scales the target (local scale) from one size to another; the first step sets the start
// size whatever the scale was.
#pragma once

#include "core/Math.h"
#include "effects/Effect.h"

namespace rf {

class EFFScale : public Effect {
public:
    // The same factor on all three axes.
    EFFScale(float fromScale, float toScale, float fxTime, bool _next);
    EFFScale(Vec3 fromScale, Vec3 toScale, float fxTime, bool _next);

    Vec3 _from;
    Vec3 _to;

    void Update() override;
};

}  // namespace rf
