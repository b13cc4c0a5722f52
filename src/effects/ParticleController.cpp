/*
 * Walks the queue from the front on each step, starting, updating and erasing effects in place. An
 * effect may clear its own queue meanwhile, so a step flag, a clear counter and a retirement list
 * guard the walk.
 */
#include "effects/ParticleController.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(ParticleController);

ParticleController::ParticleController(const ParticleController& other)
    : ComponentOf<ParticleController>(other) {}

Effect* ParticleController::AddEffect(std::unique_ptr<Effect> fx) {
    if (!fx) return nullptr;
    fx->SetTargetObj(sceneObject());
    Effect* raw = fx.get();
    listEffects.push_back(std::move(fx));
    return raw;
}

Effect* ParticleController::BackEffect() const {
    return listEffects.empty() ? nullptr : listEffects.back().get();
}

void ParticleController::ClearEffects() {
    ++clears_;
    if (stepping_) {
        // The effect that cleared the queue may still be inside its own Update.
        for (auto& e : listEffects) retired_.push_back(std::move(e));
    }
    listEffects.clear();
}

void ParticleController::UpdateEffects() {
    if (stepping_) return;  // an effect's step asked for another step of the same queue
    stepping_ = true;
    // A changed count means the list was emptied during the walk, so e and i no longer fit it;
    // testing for an empty list would miss a clear followed by new effects.
    const unsigned clearsAtStart = clears_;
    size_t i = 0;
    while (i < listEffects.size()) {
        Effect* e = listEffects[i].get();
        if (!e->start) e->Start();
        if (clears_ != clearsAtStart) break;
        e->Update();
        if (clears_ != clearsAtStart) break;
        if (e->IsEnd()) {
            // Erasing moves the next effect into slot i, so it starts within this same step.
            listEffects.erase(listEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!e->next) break;
        ++i;
    }
    stepping_ = false;
    retired_.clear();
}

}  // namespace rf
