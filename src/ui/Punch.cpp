/*
 * Derives the swell from the time since Play, exactly 1 outside it.
 */
#include "ui/Punch.h"

#include "effects/Effect.h"

namespace rf {

float Punch::Scale(float now) const {
    float t = now - start_;
    if (t < 0 || t >= time || time <= 0) return 1;
    return 1 + size * (1 - EaseOut(t / time));
}

}  // namespace rf
