/*
 * Switches the ball between its whole, burning and shattered looks, and keeps the state that other
 * ball code reads. m_ballParts doubles as the death flag: Death sets it to the spawned pieces,
 * IsPlayerDeath tests it, and Init destroys the pieces and clears it for the next run. PlayerMover
 * zeroes DestroyCount when a press starts driving and EnemyCollision raises it per smashed ring; a
 * dark segment kills the ball only while it is below 1.
 */
#include "ball/PlayerController.h"

#include "core/Random.h"
#include "core/Trace.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "presentation/AudioController.h"

namespace rf {

RF_COMPONENT(PlayerController);

namespace {
// "fire_loop" starts this long after "fire_start", seconds.
constexpr float kFireLoopDelay = 0.2f;
// Puffs appear this far below the ball's centre.
constexpr float kPuffDrop = 0.1f;
// A puff copy is removed once its particles are gone: emission time plus particle life,
// plus this margin, seconds.
constexpr float kPuffMargin = 0.5f;
// Opacity of the trail's head.
constexpr float kTrailAlpha = 0.8f;
}  // namespace

void PlayerController::Init() {
    // The pieces are a spawned copy, so they are destroyed rather than hidden; clearing the
    // reference below is what makes IsPlayerDeath false again.
    if (SceneObject* parts = m_ballParts) sceneObject()->scene()->Destroy(parts);
    m_ballParts = nullptr;
    if (m_coreSphere) m_coreSphere->SetActive(true);
    if (m_trail) m_trail->SetActive(true);
    if (m_flameTrail) m_flameTrail->SetActive(false);
    DestroyCount = 0;
    _mSuperTime = false;
    TraceSuper();
}

void PlayerController::SetSuperStatus(bool isSuper) {
    _mSuperTime = isSuper;
    // The trail belongs to the whole ball only: leaving super mode while shattered keeps
    // it hidden.
    if (m_trail) m_trail->SetActive(!isSuper && !IsPlayerDeath());
    if (m_flameTrail) m_flameTrail->SetActive(isSuper && !IsPlayerDeath());
    if (isSuper) {
        AudioController::Play("fire_start", 0);
        AudioController::Play("fire_loop", kFireLoopDelay);
        if (m_partsFire) m_partsFire->Play();
        if (m_partsFireStart) m_partsFireStart->Play();
    } else {
        // Only the loop needs stopping; the start sound and the start burst are left to run out.
        AudioController::Stop("fire_loop");
        if (m_partsFire) m_partsFire->Stop();
    }
    // As a trigger the ball smashes what it meets: EnemyCollision passes even a dark segment's
    // collision to its trigger handler while super mode is on.
    if (Collider* col = sceneObject()->Get<Collider>()) col->SetTrigger(isSuper);
    TraceSuper();
}

void PlayerController::SetBallColor(ColorRGBA c) {
    // Kept because Death tints the pieces and chips with it later, and ink splats take it too.
    m_color = c;
    if (MeshRenderer* r = sceneObject()->GetInChildren<MeshRenderer>()) r->material()->SetColor(c);
    if (m_particles) {
        // The puff emitter is the source PlayParticles copies, so colouring it here colours the
        // puffs still to come.
        m_particles->startColor = c;
        if (MeshRenderer* r = m_particles->sceneObject()->Get<MeshRenderer>())
            r->material()->SetColor(c);
    }
    if (TrailRenderer* t = sceneObject()->GetInChildren<TrailRenderer>(true))
        t->startColor = {c.r, c.g, c.b, kTrailAlpha};
}

void PlayerController::PlayParticles() {
    if (!m_particles) return;
    SceneObject* ball = sceneObject();
    Scene* scene = ball->scene();
    SceneObject* puff = scene->Instantiate(m_particles->sceneObject(), ball->parent());
    // The ball's root stays on the tower axis; the puff goes where the ball is seen.
    Vec3 at = m_coreSphere ? m_coreSphere->position() : ball->position();
    puff->SetPosition(at + Vec3{0, -kPuffDrop, 0});
    puff->SetActive(true);
    if (ParticleEmitter* e = puff->Get<ParticleEmitter>()) {
        e->Play();
        if (!e->looping) scene->Destroy(puff, e->duration + e->lifetime + kPuffMargin);
    }
}

void PlayerController::Death() {
    // The puffs come before the check for existing pieces, so a repeated call still puffs but does
    // not shatter the ball again.
    PlayParticles();
    PlayParticles();
    if (m_ballParts) return;
    // Hidden by hand, since IsPlayerDeath is still false here; once m_ballParts is set,
    // SetSuperStatus keeps both trails hidden.
    if (m_trail) m_trail->SetActive(false);
    if (m_flameTrail) m_flameTrail->SetActive(false);
    if (m_coreSphere) m_coreSphere->SetActive(false);
    if (m_partsDeath) {
        m_partsDeath->startColor = m_color;
        m_partsDeath->Play();
    }
    if (!m_prefBallParts) return;
    SceneObject* parts = sceneObject()->scene()->Instantiate(m_prefBallParts, sceneObject());
    parts->SetLocalPosition(Vec3::zero());
    parts->SetActive(true);
    m_ballParts = parts;
    for (size_t i = 0; i < parts->childCount(); ++i) {
        SceneObject* piece = parts->child(i);
        if (MeshRenderer* r = piece->Get<MeshRenderer>()) r->material()->SetColor(m_color);
        // Both numbers are drawn before the RigidBody check, so each piece uses two draws from the
        // scene's random source whether or not it has a body.
        float u = scene()->random().Range(0.2f, 0.6f);
        float v = scene()->random().Range(-0.6f, 0.6f);
        if (RigidBody* b = piece->Get<RigidBody>())
            b->SetVelocity(Vec3::up() * u + Vec3::right() * v + Vec3::back());
    }
}

void PlayerController::TraceSuper() {
    // Calls that leave the mode as it was emit nothing, such as Init on a ball that was not
    // burning.
    if (_mSuperTime == tracedSuper_) return;
    tracedSuper_ = _mSuperTime;
    if (Trace::On()) Trace::Emit("super", {{"on", _mSuperTime}});
}

void PlayerController::Fields(FieldVisitor& v) {
    Field(v, "m_prefBallParts", m_prefBallParts);
    Field(v, "m_coreSphere", m_coreSphere);
    Field(v, "m_particles", m_particles);
    Field(v, "m_partsFire", m_partsFire);
    Field(v, "m_partsFireStart", m_partsFireStart);
    Field(v, "m_trail", m_trail);
    Field(v, "m_partsDeath", m_partsDeath);
    Field(v, "m_flameTrail", m_flameTrail);
    Field(v, "m_color", m_color);
}

std::string PlayerController::Validate() const {
    if (!m_prefBallParts) return "m_prefBallParts: the shattered ball template is required";
    if (!m_prefBallParts->isTemplate()) return "m_prefBallParts must name a template";
    // Checks direct children only, the same ones Death colours and throws.
    for (size_t i = 0; i < m_prefBallParts->childCount(); ++i) {
        SceneObject* piece = m_prefBallParts->child(i);
        if (!piece->Get<MeshRenderer>() || !piece->Get<RigidBody>())
            return "m_prefBallParts: piece \"" + piece->name +
                   "\" needs a MeshRenderer and a RigidBody";
    }
    if (!m_particles) return "m_particles: the landing puff emitter is required";
    return {};
}

}  // namespace rf
