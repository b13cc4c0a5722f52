/*
 * Blends the Z angle by the eased coefficient, but assigns the end angle itself once the duration
 * has passed, avoiding rounding.
 */
#include "effects/EFFRotateZ.h"

namespace rf {

EFFRotateZ::EFFRotateZ(float from, float to, float fxTime, bool _next)
    : Effect(fxTime, _next), _from(from), _to(to) {}

void EFFRotateZ::Update() {
    SceneObject* t = GetTargetObj();
    if (!t) return;
    Vec3 euler = t->localEulerAngles();
    euler.z = GetLifeTime() >= effectTime ? _to : _from + (_to - _from) * GetCoeff();
    t->SetLocalEulerAngles(euler);
}

}  // namespace rf
