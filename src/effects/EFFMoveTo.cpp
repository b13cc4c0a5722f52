/*
 * Each step interpolates from a start point captured on the first step that finds a target, so a
 * target missing at first only delays the capture.
 */
#include "effects/EFFMoveTo.h"

namespace rf {

EFFMoveTo::EFFMoveTo(Vec3 pos, bool localPos, float fxTime, bool _next)
    : Effect(fxTime, _next), local(localPos), toPos(pos) {}

void EFFMoveTo::Update() {
    SceneObject* t = GetTargetObj();
    if (!t) return;
    if (first) {
        first = false;
        fromPos = local ? t->localPosition() : t->position();
    }
    Vec3 p = fromPos + (toPos - fromPos) * GetCoeff();
    if (local)
        t->SetLocalPosition(p);
    else
        t->SetPosition(p);
}

}  // namespace rf
