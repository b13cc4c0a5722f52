// Turns the target's local rotation about its Z Euler angle, degrees; the other two angles
// are kept as the rotation reports them on each step.
#pragma once

#include "effects/Effect.h"

namespace rf {

class EFFRotateZ : public Effect {
public:
    EFFRotateZ(float from, float to, float fxTime, bool _next);

    float _from = 0;  // degrees
    float _to = 0;    // degrees

    void Update() override;
};

}  // namespace rf
