#include "tower/Enemy.h"

#include <cmath>

#include "ball/EnemyCollision.h"
#include "core/Random.h"
#include "effects/EFFScale.h"
#include "effects/ParticleController.h"
#include "flow/GameController.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "presentation/AudioController.h"
#include "tower/LevelController.h"

namespace rf {

RF_COMPONENT(Enemy);

namespace {
// Flung segments and emptied rings go after these many seconds.
constexpr float kSegmentLife = 3;
constexpr float kEmptyRingLife = 1;
// Launch speed of a flung segment per axis (up, outwards, forwards), units per second.
constexpr float kFlingSpeed = 8;
// Spin of a flung segment per axis, radians per second, drawn in [-600, 600).
constexpr int kFlingSpin = 600;
}  // namespace

void Enemy::Awake() {
    // A ring the builder made hidden has its segments already (built while inactive).
    if (m_parts.empty()) CreateWall();
}

SceneObject* Enemy::GetFirstWall() const {
    SceneObject* o = sceneObject();
    return o->childCount() > 0 ? o->child(0) : nullptr;
}

void Enemy::CreateWall() {
    SceneObject* first = GetFirstWall();
    if (!first) return;  // Validate rejects a ring template without its segment
    SceneObject* ring = sceneObject();
    m_parts.clear();
    m_parts.reserve(static_cast<size_t>(m_numParts));
    m_parts.push_back(first->Get<EnemyCollision>());
    float step = 360.0f / static_cast<float>(m_numParts);
    Scene* scene = ring->scene();
    // The turn about the world's vertical axis through the ring, seen in the ring's frame
    // (exact for a uniformly scaled ring, which is what the tower builds).
    Vec3 s = ring->lossyScale();
    bool uniform = std::fabs(s.x - s.y) < 1e-6f && std::fabs(s.y - s.z) < 1e-6f;
    Vec3 axis = Conjugate(ring->rotation()) * Vec3::up();
    Vec3 p0 = first->localPosition();
    Quat r0 = first->localRotation();
    ring->ReserveChildren(ring->childCount() + static_cast<size_t>(m_numParts - 1));
    for (int k = 1; k < m_numParts; ++k) {
        SceneObject* copy = scene->Instantiate(first, ring);
        float deg = step * static_cast<float>(k);
        if (uniform) {
            Quat q = AngleAxis(deg * kDeg2Rad, axis);
            copy->SetLocalPosition(q * p0);
            copy->SetLocalRotation(q * r0);
        } else {
            copy->RotateAround(ring->position(), Vec3::up(), deg);
        }
        m_parts.push_back(copy->Get<EnemyCollision>());
    }
}

void Enemy::SetWallColor(ColorRGBA c1, ColorRGBA c2) {
    m_c1 = c1;
    m_c2 = c2;
    for (auto& part : m_parts)
        if (part) part->SetColor(c1);
}

void Enemy::SetWallLay(const std::vector<int>& mask) {
    for (size_t s = 0; s < mask.size() && s < m_parts.size(); ++s) {
        EnemyCollision* part = m_parts[s];
        if (!part) continue;
        if (mask[s] == 1) {
            part->SetBossEnemy();
            part->SetColor(m_c2);
        } else {
            part->SetColor(m_c1);
        }
    }
}

void Enemy::SetWallLay(const std::vector<int>& mask, ColorRGBA c1, ColorRGBA c2) {
    m_c1 = c1;
    m_c2 = c2;
    SetWallLay(mask);
}

void Enemy::EnemyTriggerEnter(EnemyCollision* part, Vec3 /*point*/) {
    std::optional<Vec3> where;
    if (part) where = part->sceneObject()->position();
    EnemyDeath();
    if (GameController* gc = GameController::Instance()) gc->onBrickCrash(where);
}

void Enemy::EnemyDeath() {
    _mDeath = true;
    SceneObject* ring = sceneObject();
    Scene* scene = ring->scene();
    RandomSource& random = scene->random();
    for (size_t i = 0; i < ring->childCount(); ++i) {
        SceneObject* seg = ring->child(i);
        Vec3 dir = seg->position().x < 0 ? Vec3{-1, 0, 0} : Vec3{1, 0, 0};
        if (RigidBody* body = seg->Get<RigidBody>()) {
            body->SetConstraints(kFreezeNone);
            body->SetVelocity((Vec3::up() + dir + Vec3::forward()) * kFlingSpeed);
            int a = random.Range(-kFlingSpin, kFlingSpin);
            int b = random.Range(-kFlingSpin, kFlingSpin);
            int c = random.Range(-kFlingSpin, kFlingSpin);
            body->SetAngularVelocity(
                {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
        }
        if (Collider* col = seg->Get<Collider>()) col->SetEnabled(false);
        scene->Destroy(seg, kSegmentLife);
    }
    SceneObject* core = ring->parent();
    SceneObject* dest = core ? core->parent() : nullptr;
    while (ring->childCount() > 0) ring->child(0)->SetParent(dest, true);
    scene->Destroy(ring, kEmptyRingLife);
}

void Enemy::SetParticaleScale() {
    SceneObject* ring = sceneObject();
    Vec3 s = ring->localScale();
    Vec3 big{1.2f * s.x, s.y, 1.2f * s.z};
    ParticleController* fx = ring->Get<ParticleController>();
    if (!fx || fx->HasEffects()) return;
    fx->AddEffect(std::make_unique<EFFScale>(s, big, 0.1f, false));
    fx->AddEffect(std::make_unique<EFFScale>(big, s, 0.15f, false));
    AudioController::Play("ball_brick", 0);
}

void Enemy::Fields(FieldVisitor& v) {
    Field(v, "m_numParts", m_numParts);
    // Listed so that a copy of a built ring points at its own segments.
    Field(v, "m_parts", m_parts);
    Field(v, "m_c1", m_c1);
    Field(v, "m_c2", m_c2);
}

std::string Enemy::Validate() const {
    if (m_numParts < 1 || m_numParts > LevelController::kMaskLength)
        return "m_numParts must be 1 to " + std::to_string(LevelController::kMaskLength) +
               " (got " + std::to_string(m_numParts) + ")";
    SceneObject* o = sceneObject();
    if (!o || !o->isTemplate()) return {};
    if (!m_parts.empty()) return "m_parts is built by the ring when it is created; leave it out";
    // A ring template: its one child is the segment that CreateWall copies round the ring.
    if (o->childCount() != 1)
        return "a ring template needs exactly one child, the template segment (has " +
               std::to_string(o->childCount()) + ")";
    SceneObject* seg = o->child(0);
    if (!seg->Get<EnemyCollision>()) return "segment " + seg->name + " has no EnemyCollision";
    if (!seg->Get<Collider>()) return "segment " + seg->name + " has no collider";
    if (!seg->Get<RigidBody>()) return "segment " + seg->name + " has no RigidBody";
    return {};
}

}  // namespace rf
