/*
 * Slides the target by a fixed offset scaled with the effect's coefficient.
 */
#include "effects/EFFMove.h"

namespace rf {

EFFMove::EFFMove(Vec3 _offset, float fxTime, bool _next) : Effect(fxTime, _next), offset(_offset) {}

void EFFMove::Update() {
    SceneObject* t = GetTargetObj();
    if (!t) return;
    if (first) {
        first = false;
        fromPos = t->localPosition();
    }
    // Measured from the start point, so no error builds up: offset 4 at coefficient 0.5 gives
    // start plus 2.
    t->SetLocalPosition(fromPos + offset * GetCoeff());
}

}  // namespace rf
