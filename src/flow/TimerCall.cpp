/*
 * Hands a one-shot action to the scene's Wait on behalf of the instance that woke last, so callers
 * need no reference to it.
 */
#include "flow/TimerCall.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(TimerCall);

Ref<TimerCall> TimerCall::_instance;

void TimerCall::Awake() {
    _instance = this;
}

void TimerCall::RunLater(std::function<void()> method, float waitSeconds) {
    if (!method || !(waitSeconds >= 0)) return;
    TimerCall* inst = Instance();
    if (!inst || !inst->sceneObject()) return;
    inst->sceneObject()->scene()->Wait(inst, waitSeconds, true, std::move(method));
}

}  // namespace rf
