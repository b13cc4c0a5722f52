// The ball's motion: a drive straight down through the rigid body while the finger is
// down, a bounce curve written every frame otherwise, and the rules at dark segments.
#pragma once

#include "platform/Scene.h"

namespace rf {

class RigidBody;
class ParticleController;
class PlayerController;

class PlayerMover : public ComponentOf<PlayerMover> {
public:
    float m_stepSize = 0.3f;     // units from CurAtkPos down to the bottom of the bounce
    float m_velocity = 6;        // drive-down speed, units per second
    bool isMove = false;         // driving down
    bool isStopped = false;      // held on a dark segment, within the grace time
    bool m_pressed = false;      // the finger is down
    bool isKill = false;         // dead: the frame step does nothing
    float m_moveTimeStart = -1;  // game time the current press began; -1 without one
    float m_wallTime = -1;       // game time of the last survived dark-segment hit
    Ref<RigidBody> m_rigBody;
    Ref<ParticleController> m_fxProc;
    float m_jumpTime = 0;  // game time of phase 0 of the current bounce
    float m_lastJump = 0;  // game time of the last landing sound
    Vec3 m_minPos;         // the last placement target
    // Bounce reference: the bottom of the bounce is CurAtkPos.y - m_stepSize. Each smashed
    // ring lowers it.
    Vec3 CurAtkPos;
    // Layers the ball's own collider passes through while the ball is not driving: the ring
    // segments. A segment's trigger smashes its ring on the entry of this collider whatever
    // the ball is doing, and a ball released on a dark segment still rests on the top of the
    // triggers beside it until its glide lifts it, so only the driving ball may touch them.
    // The bounce is written, not simulated, so it needs no contacts with the rings.
    LayerMask m_bounceIgnoreLayers{0};

    // Bouncing again with the bottom of the bounce at height 0.
    void Init();
    // Bouncing again with the bottom of the bounce at vPos.y.
    void Init(Vec3 vPos);
    // Press (true) or release (false).
    void PresseMove(bool move);
    // The driving ball hit a dark segment outside super mode: stop with grace, or die.
    void BossEnemyEnter();
    // After a smash, and a contact the rules ignore (a dark segment of a ring that broke in
    // the same physics step), which the physics has still checked the body on: a driving ball
    // goes on at the drive's speed.
    void KeepDriving();
    void Death();

    // The point the camera follows: the lowest of bounce bottom, placement target and body.
    Vec3 PlayerPos() const;
    // Seconds since the current press began, or -1.
    float MoveTime() const;
    // Grace time on a dark segment: 0.1 s, growing to 0.12 s for presses of 1.2 s or more.
    float ProtectTime() const;
    bool IsMoving() const { return isMove; }
    bool IsStopping() const { return isStopped; }

    void Awake() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    PlayerController* Controller() const;
    void QueueGlide(Vec3 target, float seconds);
    // Lets the ball's collider touch the m_bounceIgnoreLayers only while driving.
    void KeepOutOfSegments();
    // After a change of state: KeepOutOfSegments, and a "ball" trace event when the state
    // (bouncing, driving, stopped, dead) changed.
    void StateChanged();
    int tracedState_ = -1;
    LayerMask ownIgnore_{0};  // what the collider ignores in any state, from the content
};

}  // namespace rf
