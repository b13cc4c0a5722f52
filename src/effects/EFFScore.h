// Counts the number on the target's text label from one integer to another; does nothing
// on a target without a label. Always lets the effects behind it run at once.
#pragma once

#include "effects/Effect.h"

namespace rf {

class EFFScore : public Effect {
public:
    EFFScore(int from, int to, float time);

    int _from = 0;
    int _to = 0;

    // The number shown at coefficient c: the share of the way truncated toward zero.
    int ValueAt(float c) const;
    void Update() override;
};

}  // namespace rf
