#include "ball/EnemyCollision.h"

#include "AppliquelSystem/AppliqueInq.h"
#include "AppliquelSystem/AppliqueInqDot.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "core/Random.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "tower/Enemy.h"

namespace rf {

RF_COMPONENT(EnemyCollision);

namespace {
// A splat's size relative to its template, and the turn about its own z axis (radians).
constexpr float kInqScaleMin = 0.4f, kInqScaleMax = 0.64f;
constexpr float kInqTurnMax = 300;

// Where an ink source is seen: the centre of its collider, which the ball offsets from its
// root on the tower axis; the object's own position when it has no collider.
Vec3 InkPoint(const SceneObject* source) {
    if (const Collider* c = source->Get<Collider>()) return source->TransformPoint(c->center);
    return source->position();
}

Enemy* RingOf(const SceneObject* segment) {
    SceneObject* p = segment->parent();
    return p ? p->Get<Enemy>() : nullptr;
}
}  // namespace

void EnemyCollision::SetBossEnemy() {
    isBoss = true;
    if (Collider* c = GetComponent<Collider>()) c->SetTrigger(false);
}

void EnemyCollision::SetColor(ColorRGBA c) {
    if (MeshRenderer* r = GetComponent<MeshRenderer>()) r->material()->SetColor(c);
}

bool EnemyCollision::TakesContacts() const {
    // A smashed ring switches its segments' colliders off; contacts the physics step found
    // before that (the ball straddling two segments) must not stop or kill the ball on a
    // ring that is gone.
    const Collider* own = GetComponent<Collider>();
    return own && own->enabled();
}

void EnemyCollision::OnTriggerEnter(Collider* other) {
    if (!other || !TakesContacts()) return;
    SceneObject* obj = other->sceneObject();
    PlayerMover* mover = obj->Get<PlayerMover>();
    PlayerController* pc = obj->Get<PlayerController>();
    if (pc && pc->IsPlayerDeath()) return;
    if (mover && !mover->isStopped) {
        Enemy* ring = RingOf(sceneObject());
        // A ring is smashed once: a ball that enters two of its segments in the same step
        // scores one ring.
        if (!ring || ring->IsDeath()) return;
        mover->CurAtkPos = Min(ring->sceneObject()->position(), mover->CurAtkPos);
        ring->EnemyTriggerEnter(this, Vec3::zero());
        if (pc) pc->DestroyCount += 1;
        // The ball may also have met a dark segment of this ring in the same physics step:
        // the physics checked it there, but the contact goes with the ring.
        mover->KeepDriving();
        return;
    }
    BornInq(obj, sceneObject(), nullptr, pc, Vec3::zero());
}

void EnemyCollision::OnCollisionEnter(const Collision& c) {
    SceneObject* other = c.gameObject;
    if (!other || !isBoss) return;
    PlayerMover* mover = other->Get<PlayerMover>();
    if (!mover || !mover->isMove) return;
    Enemy* ring = RingOf(sceneObject());
    // The ball straddled this ring's dark segment and an ordinary one, and the smash came
    // first: the ring is gone, but the physics step has already checked the ball on the solid
    // segment. Without the drive set again the ball would hang in the air, still driving.
    if (!TakesContacts() || (ring && ring->IsDeath())) {
        mover->KeepDriving();
        return;
    }
    PlayerController* pc = mover->sceneObject()->Get<PlayerController>();
    // A ball that has died while driving is still marked as driving; it touches nothing.
    if (mover->isKill || (pc && pc->IsPlayerDeath())) return;
    if (pc && pc->_mSuperTime) {
        if (Collider* own = pc->sceneObject()->Get<Collider>()) OnTriggerEnter(own);
        return;
    }
    if (ring) ring->SetParticaleScale();
    mover->BossEnemyEnter();
    BornInq(other, sceneObject(), nullptr, pc, Vec3::zero());
}

void EnemyCollision::BornInq(SceneObject* other, SceneObject* parent, PlayerMover* /*bm*/,
                             PlayerController* b, Vec3 rotation) {
    if (!other || !parent) return;
    AppliqueInq* inq = other->Get<AppliqueInq>();
    if (!inq || !inq->m_prefInq) return;
    PlayerMover* mover = other->GetInParent<PlayerMover>();
    if (mover && mover->isMove) return;  // no splats while the ball drives down
    SceneObject* splat = other->scene()->Instantiate(inq->m_prefInq, parent);
    splat->SetPosition(InkPoint(inq->sceneObject()));
    RandomSource& random = other->scene()->random();
    float s = random.Range(kInqScaleMin, kInqScaleMax);
    splat->SetLocalScale({s, s, s});
    float r = random.Range(0.0f, kInqTurnMax);
    splat->SetLocalRotation(FromEuler({rotation.x, rotation.y, rotation.z + r}));
    if (!b) b = other->GetInParent<PlayerController>();
    if (b)
        if (AppliqueInqDot* dot = splat->Get<AppliqueInqDot>()) dot->Build(b->m_color);
}

// isBoss is not a content field: only SetBossEnemy may set it, together with the solid
// collider.
void EnemyCollision::Fields(FieldVisitor&) {}

std::string EnemyCollision::Validate() const {
    if (!sceneObject()->Get<Collider>()) return "a segment needs a Collider on its object";
    return {};
}

}  // namespace rf
