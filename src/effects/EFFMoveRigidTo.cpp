#include "effects/EFFMoveRigidTo.h"

#include "platform/Physics.h"

namespace rf {

EFFMoveRigidTo::EFFMoveRigidTo(Vec3 pos, float fxTime, bool _next)
    : Effect(fxTime, _next), toPos(pos) {}

void EFFMoveRigidTo::Update() {
    SceneObject* t = GetTargetObj();
    if (!t) return;
    if (first) {
        first = false;
        fromPos = t->position();
    }
    // The game queues this only on the ball, which has a body; anything else stays put.
    if (RigidBody* body = t->Get<RigidBody>())
        body->MovePosition(fromPos + (toPos - fromPos) * GetCoeff());
}

}  // namespace rf
