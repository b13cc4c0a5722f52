// Moves the target to a point, local or world, from wherever it is when the effect starts.
#pragma once

#include "core/Math.h"
#include "effects/Effect.h"

namespace rf {

class EFFMoveTo : public Effect {
public:
    EFFMoveTo(Vec3 pos, bool localPos, float fxTime, bool _next);

    bool first = true;   // the start point is still to be captured
    bool local = false;  // true: positions relative to the target's parent
    Vec3 toPos;
    Vec3 fromPos;

    Vec3 endPos() const { return toPos; }
    Vec3 startPos() const { return fromPos; }

    void Update() override;
};

}  // namespace rf
