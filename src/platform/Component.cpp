/*
 * Flips a component's enabled flag and runs the matching hook when its object is live.
 */
#include "platform/Component.h"

#include "platform/Scene.h"

namespace rf {

Component::~Component() = default;

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!owner_ || owner_->template_ || !awoken_ || IsDestroyed()) return;
    if (on && owner_->activeInHierarchy_ && !enableCalled_) {
        // Set before the hook, so that a SetEnabled call inside OnEnable sees the current state.
        enableCalled_ = true;
        OnEnable();
    } else if (!on && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

Services& Component::services() const {
    return owner_->scene_->services();
}

}  // namespace rf
