// Runs a parameterless action once after a delay in real time (wall-clock seconds that go
// on while the game clock is slowed or stopped). The registered instance carries the
// waiting calls: deactivating or destroying its object drops them.
#pragma once

#include <functional>

#include "platform/Scene.h"

namespace rf {

class TimerCall : public ComponentOf<TimerCall> {
public:
    // The instance that woke last; reads null once it is destroyed.
    static Ref<TimerCall> _instance;
    static TimerCall* Instance() { return _instance.get(); }

    // Schedules method to run once, waitSeconds of real time from now, never inside this
    // call (a delay of 0 runs at the next resumption of waiting routines). An absent method,
    // a negative (or NaN) delay, or no registered instance schedules nothing.
    static void RunLater(std::function<void()> method, float waitSeconds);

    void Awake() override;
};

}  // namespace rf
