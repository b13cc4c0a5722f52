// The ball's look: colour, trail, landing puffs, super (fire) mode with a trigger collider,
// and the shattering at death. Also holds the rings smashed on the current press.
#pragma once

#include "platform/Scene.h"

namespace rf {

class ParticleEmitter;

class PlayerController : public ComponentOf<PlayerController> {
public:
    Ref<SceneObject> m_prefBallParts;       // template whose direct children are the pieces
    Ref<SceneObject> m_coreSphere;          // the visible ball
    Ref<ParticleEmitter> m_particles;       // the landing puff, copied at every landing
    Ref<ParticleEmitter> m_partsFire;       // fire around the ball throughout super mode
    Ref<ParticleEmitter> m_partsFireStart;  // burst when super mode starts
    Ref<SceneObject> m_trail;
    // Presentation only (each may be none): a burst of chips in the ball's colour when it
    // shatters, and the flame trail shown while super mode burns and the ball is whole.
    Ref<ParticleEmitter> m_partsDeath;
    Ref<SceneObject> m_flameTrail;
    Ref<SceneObject> m_ballParts;  // the live shattered ball; null while whole
    ColorRGBA m_color = ColorRGBA::white();
    bool _mSuperTime = false;  // super mode is on
    int DestroyCount = 0;      // rings smashed since the current press began

    // Whole again: pieces removed, ball and trail shown, count and super mode cleared.
    void Init();
    void SetSuperStatus(bool isSuper);
    // Colours the ball, its puffs and its trail (the trail at 80 % opacity).
    void SetBallColor(ColorRGBA c);
    ColorRGBA GetBallColor() const { return m_color; }
    // One landing puff, left behind under the ball's parent.
    void PlayParticles();
    // Shatters the ball into coloured pieces (once; a second call only puffs).
    void Death();
    bool IsPlayerDeath() const { return static_cast<bool>(m_ballParts); }
    bool IsSuperTime() const { return _mSuperTime; }

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    // Emits a "super" trace event when super mode has changed.
    void TraceSuper();
    bool tracedSuper_ = false;
};

}  // namespace rf
