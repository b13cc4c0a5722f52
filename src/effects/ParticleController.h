// A scene object's queue of effects, advanced once per rendered frame while the object is
// active. Effects play one after another, or side by side behind an effect marked next.
#pragma once

#include <memory>
#include <vector>

#include "effects/Effect.h"
#include "platform/Scene.h"

namespace rf {

class ParticleController : public ComponentOf<ParticleController> {
public:
    ParticleController() = default;
    // A copy starts with an empty queue: queued effects belong to the original.
    ParticleController(const ParticleController& other);

    // In insertion order; the queue owns its effects.
    std::vector<std::unique_ptr<Effect>> listEffects;

    // Appends fx, aims it at this component's object and returns it (still owned here).
    Effect* AddEffect(std::unique_ptr<Effect> fx);
    template <class T>
    T* AddEffect(std::unique_ptr<T> fx) {
        return static_cast<T*>(AddEffect(std::unique_ptr<Effect>(std::move(fx))));
    }
    // The last queued effect, or null.
    Effect* BackEffect() const;
    // Drops every effect at once; objects stay where the effects left them.
    void ClearEffects();
    bool HasEffects() const { return !listEffects.empty(); }
    // One step of the queue; Update runs it every frame.
    void UpdateEffects();

    void Update() override { UpdateEffects(); }

private:
    bool stepping_ = false;
    unsigned clears_ = 0;
    // Effects cleared while one of them was running, freed when the step is over.
    std::vector<std::unique_ptr<Effect>> retired_;
};

}  // namespace rf
