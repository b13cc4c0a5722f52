/*
 * Moves the target by a velocity that is pulled downward until the duration ends.
 */
#include "effects/EFFGravity.h"

namespace rf {

EFFGravity::EFFGravity() : Effect(2.0f, true) {}

EFFGravity::EFFGravity(Vec3 velocity) : EFFGravity() {
    mVelocity = velocity;
}

void EFFGravity::Update() {
    if (GetLifeTime() >= effectTime) return;
    SceneObject* t = GetTargetObj();
    if (!t) return;
    // Changed before the move: with a deltaTime of 0.02 the default 0.2 drops to 0.19 on the first
    // step.
    mVelocity += Vec3{0, -0.5f, 0} * t->scene()->deltaTime();
    t->SetPosition(t->position() + mVelocity);
}

}  // namespace rf
