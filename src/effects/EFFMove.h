// Moves the target by an offset from wherever it is when the effect starts (local space).
#pragma once

#include "core/Math.h"
#include "effects/Effect.h"

namespace rf {

class EFFMove : public Effect {
public:
    EFFMove(Vec3 _offset, float fxTime, bool _next);

    bool first = true;  // the start point is still to be captured
    Vec3 fromPos;
    Vec3 offset;

    void Update() override;
};

}  // namespace rf
