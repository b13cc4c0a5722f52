/*
 * Turns contacts with the finish platform into the end of the level. A solid collision with the
 * ball reports the finish once, shows the landing object in the level's colours and starts the
 * pulse, with m_prefParts doubling as the flag that this is still to come. The trigger path is
 * separate: it ends super time and leaves a splat, and can do so repeatedly.
 */
#include "tower/FinishPark.h"

#include "AppliquelSystem/AppliqueInq.h"
#include "ball/EnemyCollision.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "core/Log.h"
#include "effects/EFFScale.h"
#include "effects/ParticleController.h"
#include "flow/GameController.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "presentation/AudioController.h"

namespace rf {

RF_COMPONENT(FinishPark);

void FinishPark::SetColor(ColorRGBA col) {
    if (m_topObj) m_topObj->material()->SetColor(col);
}

void FinishPark::ScaleEffect() {
    if (!m_coreObj) return;
    Vec3 s = m_coreObj->localScale();
    Vec3 a{1.2f * s.x, s.y, 1.2f * s.z};
    Vec3 b{0.92f * s.x, s.y, 0.92f * s.z};
    Vec3 c{1.05f * s.x, s.y, 1.05f * s.z};
    ParticleController* fx = m_coreObj->Get<ParticleController>();
    // The rest size s is read from the current scale, so a pulse begun during another would take a
    // swollen size as its rest and leave the body there.
    if (!fx || fx->HasEffects()) return;
    // A swell, an overshoot below the rest size, a smaller swell and the return: 0.51 s.
    fx->AddEffect(std::make_unique<EFFScale>(s, a, 0.2f, false));
    // Each step starts at the scale where the one before ended, so the body doesn't jump; a width
    // of 1 goes to 1.2, 0.92, 1.05 and back to 1, with the height unchanged.
    fx->AddEffect(std::make_unique<EFFScale>(a, b, 0.15f, false));
    fx->AddEffect(std::make_unique<EFFScale>(b, c, 0.1f, false));
    fx->AddEffect(std::make_unique<EFFScale>(c, s, 0.06f, false));
    AudioController::Play("ball_brick", 0);
}

void FinishPark::OnCollisionEnter(const Collision& c) {
    // A collider may sit on a child of the body, so the object that owns the rigid body is
    // preferred when there is one.
    SceneObject* other = c.rigidbody ? c.rigidbody->sceneObject() : c.gameObject;
    if (!other) return;
    if (other->Get<PlayerMover>()) {
        if (!m_prefParts) return;  // the finish was already reported for this platform
        if (GameController* gc = GameController::Instance()) gc->onFinish();
        SceneObject* shown = sceneObject()->scene()->Instantiate(m_prefParts, sceneObject());
        if (!m_confettiColors.empty()) {
            std::vector<ParticleEmitter*> emitters;
            shown->GetAllInChildren(emitters, true);
            // Only emitters that throw shards take the level's colours; others keep their own.
            for (ParticleEmitter* e : emitters)
                if (e->shards) e->colors = m_confettiColors;
        }
        shown->SetActive(true);
        shown->SetLocalPosition({0, 0, 0});
        // Clearing the reference makes later bounces return early, so neither onFinish nor the
        // burst repeats.
        m_prefParts = nullptr;
        ScaleEffect();
    } else if (other->Get<AppliqueInq>()) {
        Log::Warning("INQ !");
    }
}

void FinishPark::OnTriggerEnter(Collider* other) {
    if (!other) return;
    SceneObject* o = other->sceneObject();
    if (PlayerController* pc = o->Get<PlayerController>(); pc && pc->IsSuperTime())
        pc->SetSuperStatus(false);
    if (o->Get<AppliqueInq>()) {
        // The ink object hangs below the ball, so the player is looked up among its parents;
        // without both player components no splat is made.
        PlayerController* b = o->GetInParent<PlayerController>();
        PlayerMover* m = b ? b->sceneObject()->Get<PlayerMover>() : nullptr;
        // The splat lies flat on the top: tilted a quarter turn about x.
        if (b && m) EnemyCollision::BornInq(o, sceneObject(), nullptr, b, {kPi / 2, 0, 0});
    }
}

// m_confettiColors is left out because LevelController::Build fills it after creating the
// platform.
void FinishPark::Fields(FieldVisitor& v) {
    Field(v, "m_prefParts", m_prefParts);
    Field(v, "m_coreObj", m_coreObj);
    Field(v, "m_topObj", m_topObj);
}

}  // namespace rf
