// Fades the alpha of the target's UI image; does nothing on a target without one.
#pragma once

#include "effects/Effect.h"

namespace rf {

class EFFOpacity : public Effect {
public:
    EFFOpacity(float a, float b, float fxTime, bool _next);

    float alphaFrom = 0;  // 0..1
    float alphaTo = 0;    // 0..1

    // Sets the image's alpha to f, keeping its red, green and blue.
    void SetOpacity(float f);
    void onStart() override;
    void Update() override;
};

}  // namespace rf
