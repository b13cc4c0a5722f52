// Moves the target's rigid body to a world point through physics move requests, so the
// contacts on the way are found. The start point is where the target is when it starts.
#pragma once

#include "core/Math.h"
#include "effects/Effect.h"

namespace rf {

class EFFMoveRigidTo : public Effect {
public:
    EFFMoveRigidTo(Vec3 pos, float fxTime, bool _next);

    bool first = true;  // the start point is still to be captured
    Vec3 toPos;
    Vec3 fromPos;

    Vec3 endPos() const { return toPos; }
    Vec3 startPos() const { return fromPos; }

    void Update() override;
};

}  // namespace rf
