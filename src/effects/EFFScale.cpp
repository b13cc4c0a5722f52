/*
 * Blends the target's scale between two sizes by the eased coefficient.
 */
#include "effects/EFFScale.h"

namespace rf {

EFFScale::EFFScale(float fromScale, float toScale, float fxTime, bool _next)
    : Effect(fxTime, _next),
      _from{fromScale, fromScale, fromScale},
      _to{toScale, toScale, toScale} {}

EFFScale::EFFScale(Vec3 fromScale, Vec3 toScale, float fxTime, bool _next)
    : Effect(fxTime, _next), _from(fromScale), _to(toScale) {}

void EFFScale::Update() {
    SceneObject* t = GetTargetObj();
    if (!t) return;
    // From 1 to 2, half the duration gives 1 + 0.7071 = 1.7071.
    t->SetLocalScale(_from + (_to - _from) * GetCoeff());
}

}  // namespace rf
