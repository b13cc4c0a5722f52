#include "effects/EFFScore.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Widgets.h"

namespace rf {

EFFScore::EFFScore(int from, int to, float time) : Effect(time, true), _from(from), _to(to) {}

int EFFScore::ValueAt(float c) const {
    // The final step shows the target exactly, even past 2^24 where a float loses units.
    if (c >= 1) return _to;
    // The span is taken in 64 bits so that far-apart ends cannot overflow.
    float span = static_cast<float>(static_cast<int64_t>(_to) - _from);
    int64_t step = static_cast<int64_t>(std::trunc(c * span));
    return static_cast<int>(_from + step);
}

void EFFScore::Update() {
    SceneObject* t = GetTargetObj();
    UIText* label = t ? t->Get<UIText>() : nullptr;
    if (!label) return;
    label->text = std::to_string(ValueAt(GetCoeff()));
}

}  // namespace rf
