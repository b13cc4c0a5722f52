/*
 * Times an effect against its target's scene clock and turns the elapsed share into an eased
 * coefficient. SetTargetObj supplies the clock and should precede Start, which records the start
 * time.
 */
#include "effects/Effect.h"

#include <cmath>

#include "core/Math.h"

namespace rf {

float EaseOut(float c) {
    // Without the clamp the sine would fall again past the end: a progress of 2 would give 0.
    return std::sin(Clamp(c, 0.0f, 1.0f) * 0.5f * kPi);
}

Effect::Effect(float fxTime) : effectTime(fxTime) {}

Effect::Effect(float fxTime, bool _next) : next(_next), effectTime(fxTime) {}

float Effect::GetLifeTime() const {
    return start && clock_ ? clock_->time() - timeStart : 0.0f;
}

float Effect::GetCoeff() const {
    if (effectTime == -1.0f) return 0;
    // A zero duration ends on its only step; 0/0 would turn every interpolated value into
    // NaN, so that step gets the end value instead.
    if (effectTime == 0.0f) return 1;
    return EaseOut(GetLifeTime() / effectTime);
}

void Effect::Start() {
    start = true;
    // Without a clock this is 0, so a target set later would make the life time count from the
    // clock's zero.
    timeStart = clock_ ? clock_->time() : 0.0f;
    onStart();
}

void Effect::SetTargetObj(SceneObject* obj) {
    target = obj;
    // A null target keeps the earlier clock.
    if (obj) clock_ = obj->scene();
}

bool Effect::IsEnd() const {
    return effectTime <= GetLifeTime();
}

SceneObject* Effect::GetTargetObj() {
    if (!targetObjName.empty() && target) {
        // Searched again on each call until a child matches; of several with the same name the
        // first wins. Once cached, a new target or name does not replace it.
        if (!subTarget) {
            SceneObject* t = target.get();
            for (size_t i = 0; i < t->childCount(); ++i) {
                SceneObject* ch = t->child(i);
                if (!ch->IsDestroyed() && ch->name == targetObjName) {
                    subTarget = ch;
                    break;
                }
            }
        }
        return subTarget.get();
    }
    return target.get();
}

}  // namespace rf
