/*
 * Does nothing until the life time reaches the duration; a zero duration switches on the first
 * step.
 */
#include "effects/EFFTurnActive.h"

namespace rf {

EFFTurnActive::EFFTurnActive(bool activate, float fxTime, bool _next)
    : Effect(fxTime, _next), _activate(activate) {}

void EFFTurnActive::Update() {
    if (GetLifeTime() < effectTime) return;
    if (SceneObject* t = GetTargetObj()) t->SetActive(_activate);
}

}  // namespace rf
