// Switches the target on or off once the duration has passed (on the final step only).
#pragma once

#include "effects/Effect.h"

namespace rf {

class EFFTurnActive : public Effect {
public:
    EFFTurnActive(bool activate, float fxTime, bool _next);

    bool _activate = false;

    void Update() override;
};

}  // namespace rf
