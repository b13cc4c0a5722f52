// A marker on the finish platform's parts; it reacts to nothing.
#pragma once

#include "platform/Scene.h"

namespace rf {

class FinishCircle : public ComponentOf<FinishCircle> {
public:
    void OnTriggerEnter(Collider* /*other*/) override {}
};

}  // namespace rf
