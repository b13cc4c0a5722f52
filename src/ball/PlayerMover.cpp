#include "ball/PlayerMover.h"

#include <cmath>

#include "ball/PlayerController.h"
#include "core/Trace.h"
#include "effects/EFFMoveRigidTo.h"
#include "effects/ParticleController.h"
#include "flow/GameController.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "presentation/AudioController.h"

namespace rf {

RF_COMPONENT(PlayerMover);

namespace {
// Glide back to the bounce after a release, and the settle onto a dark segment, seconds.
constexpr float kReleaseGlide = 0.1f;
constexpr float kWallSettle = 0.02f;
// Bounce curve: height 1.1 * |sin(6 t)|, squash 0.15 * sin(12 t).
constexpr float kBounceHeight = 1.1f;
constexpr float kBounceRate = 6;
constexpr float kSquash = 0.15f;
// A landing is a frame with |sin(6 t)| below this, at least kJumpGap after the last one.
constexpr float kLandingLevel = 0.1f;
constexpr float kJumpGap = 0.2f;

const char* const kStateNames[] = {"bouncing", "driving", "stopped", "dead"};
}  // namespace

void PlayerMover::Awake() {
    m_fxProc = GetComponent<ParticleController>();
    m_rigBody = GetComponent<RigidBody>();
    if (Collider* c = GetComponent<Collider>()) ownIgnore_ = c->ignoreLayers;
    KeepOutOfSegments();
}

PlayerController* PlayerMover::Controller() const {
    return GetComponent<PlayerController>();
}

void PlayerMover::Init() {
    Init(Vec3::zero());
}

void PlayerMover::Init(Vec3 vPos) {
    isMove = isStopped = m_pressed = isKill = false;
    m_moveTimeStart = -1;
    m_wallTime = -1;
    m_jumpTime = scene()->time();
    m_minPos = vPos;
    CurAtkPos = vPos + Vec3::up() * m_stepSize;
    m_lastJump = 0;
    if (m_rigBody) {
        m_rigBody->SetPosition(Vec3::zero());
        m_rigBody->SetVelocity(Vec3::zero());
    }
    StateChanged();
}

void PlayerMover::PresseMove(bool move) {
    m_pressed = move;
    isStopped = false;
    // A dead ball stays where it died until the next Init: driving it would let it die
    // (and report the crash) a second time.
    if (isKill) {
        StateChanged();
        return;
    }
    if (move == isMove) {
        StateChanged();
        return;
    }
    isMove = move;
    if (move) {
        m_moveTimeStart = scene()->time();
        if (m_rigBody) m_rigBody->SetVelocity(Vec3::down() * m_velocity);
        if (PlayerController* pc = Controller()) pc->DestroyCount = 0;
    } else {
        m_moveTimeStart = -1;
        if (m_rigBody) m_rigBody->SetVelocity(Vec3::zero());
        Vec3 target = CurAtkPos - Vec3::up() * m_stepSize;
        QueueGlide(target, kReleaseGlide);
        m_jumpTime = scene()->time() + kReleaseGlide;
        m_minPos = target;
    }
    StateChanged();
}

void PlayerMover::QueueGlide(Vec3 target, float seconds) {
    // Only on an empty queue, so a second glide never stacks on a running one.
    if (m_fxProc && !m_fxProc->HasEffects())
        m_fxProc->AddEffect(std::make_unique<EFFMoveRigidTo>(target, seconds, false));
}

void PlayerMover::Update() {
    if (isKill) return;
    float now = scene()->time();
    if (isStopped) {
        if (m_pressed && (now - m_wallTime) > ProtectTime()) Death();
        return;
    }
    if (m_pressed) return;

    float t = now - m_jumpTime;
    if (t < 0) return;  // the glide after a release is still running
    float a = std::fabs(std::sin(kBounceRate * t));
    if (m_rigBody) {
        Vec3 p = m_rigBody->position();
        m_rigBody->SetPosition({p.x, CurAtkPos.y - m_stepSize + kBounceHeight * a, p.z});
        float c = kSquash * std::sin(2 * kBounceRate * t);
        m_rigBody->sceneObject()->SetLocalScale(Vec3::one() + Vec3::right() * c +
                                                Vec3::forward() * c + Vec3::up() * (-c));
    }
    if (a < kLandingLevel && (now - m_lastJump) > kJumpGap) {
        m_lastJump = now;
        AudioController::Play("jump", 0);
        if (PlayerController* pc = Controller()) pc->PlayParticles();
    }
}

void PlayerMover::BossEnemyEnter() {
    if (isKill) return;  // a dead ball has nothing left to lose
    if (m_rigBody) m_rigBody->SetVelocity(Vec3::zero());
    Vec3 target = CurAtkPos - Vec3::up() * m_stepSize;
    m_minPos = target;
    QueueGlide(target, kWallSettle);
    PlayerController* pc = Controller();
    if (!pc || pc->DestroyCount < 1) {
        Death();
        return;
    }
    isMove = false;
    isStopped = true;
    m_wallTime = scene()->time();
    m_jumpTime = m_wallTime + kWallSettle;
    StateChanged();
}

void PlayerMover::KeepDriving() {
    if (isMove && !isStopped && !isKill && m_rigBody)
        m_rigBody->SetVelocity(Vec3::down() * m_velocity);
}

void PlayerMover::Death() {
    // Dies once per Init: the crash is reported once and the ball shatters once.
    if (isKill) return;
    isKill = true;
    StateChanged();
    if (GameController* gc = GameController::Instance()) gc->onCrash();
    if (PlayerController* pc = Controller()) pc->Death();
    if (m_rigBody) m_rigBody->SetVelocity(Vec3::zero());
}

Vec3 PlayerMover::PlayerPos() const {
    Vec3 body = m_rigBody ? m_rigBody->position() : sceneObject()->position();
    return Min(Min(CurAtkPos - Vec3::up() * m_stepSize, m_minPos), body);
}

float PlayerMover::MoveTime() const {
    return m_moveTimeStart >= 0 ? scene()->time() - m_moveTimeStart : -1;
}

float PlayerMover::ProtectTime() const {
    return Clamp(MoveTime() / 10, 0.1f, 0.12f);
}

void PlayerMover::KeepOutOfSegments() {
    Collider* c = GetComponent<Collider>();
    if (!c) return;
    bool driving = isMove && !isKill;
    LayerMask want{driving ? ownIgnore_.value : ownIgnore_.value | m_bounceIgnoreLayers.value};
    if (want.value == c->ignoreLayers.value) return;
    c->ignoreLayers = want;
    c->Changed();
}

void PlayerMover::StateChanged() {
    KeepOutOfSegments();
    int now = isKill ? 3 : (isStopped ? 2 : (isMove ? 1 : 0));
    if (now == tracedState_) return;
    tracedState_ = now;
    if (Trace::On()) Trace::Emit("ball", {{"state", kStateNames[now]}});
}

void PlayerMover::Fields(FieldVisitor& v) {
    Field(v, "m_stepSize", m_stepSize);
    Field(v, "m_velocity", m_velocity);
    // An int, so that content can write -1 for every layer.
    int bits = static_cast<int>(m_bounceIgnoreLayers.value);
    Field(v, "m_bounceIgnoreLayers", bits);
    m_bounceIgnoreLayers.value = static_cast<uint32_t>(bits);
}

std::string PlayerMover::Validate() const {
    if (!sceneObject()->Get<RigidBody>()) return "needs a RigidBody on its object";
    if (!sceneObject()->Get<ParticleController>())
        return "needs a ParticleController on its object (the placement glides)";
    if (!(m_velocity > 0)) return "m_velocity must be above 0";
    if (!(m_stepSize >= 0)) return "m_stepSize must be 0 or more";
    return {};
}

}  // namespace rf
