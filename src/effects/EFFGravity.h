// A fall under a constant pull: the target moves by its velocity every frame while the
// velocity gains 0.5 units per second downward.
#pragma once

#include "core/Math.h"
#include "effects/Effect.h"

namespace rf {

class EFFGravity : public Effect {
public:
    // Lasts 2 s and lets the effects behind it run at once.
    EFFGravity();
    explicit EFFGravity(Vec3 velocity);

    // World units per frame (not per second), (0, 0.2, 0) by default.
    Vec3 mVelocity{0, 0.2f, 0};

    void Update() override;
};

}  // namespace rf
