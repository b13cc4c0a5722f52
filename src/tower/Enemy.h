// A platform ring: builds its circle of segments from one template segment, takes colours
// and dark walls from the tower builder, swells when struck on a dark segment and shatters
// when the ball drives through.
#pragma once

#include <vector>

#include "platform/Scene.h"

namespace rf {

class EnemyCollision;

class Enemy : public ComponentOf<Enemy> {
public:
    int m_numParts = 1;                        // segments, the template segment included (1..10)
    std::vector<Ref<EnemyCollision>> m_parts;  // index 0 the template segment, k turned k steps
    ColorRGBA m_c1 = ColorRGBA::white();       // ordinary segments
    ColorRGBA m_c2 = ColorRGBA::black();       // dark segments

    bool IsDeath() const { return _mDeath; }

    // Copies the template segment round the ring at 360 / m_numParts degree steps.
    void CreateWall();
    // The first child, or null when the ring has none.
    SceneObject* GetFirstWall() const;
    // A plain ring: every segment gets c1; c2 is only kept.
    void SetWallColor(ColorRGBA c1, ColorRGBA c2);
    // Segment s becomes a dark wall in m_c2 where mask[s] is 1, else it gets m_c1.
    void SetWallLay(const std::vector<int>& mask);
    void SetWallLay(const std::vector<int>& mask, ColorRGBA c1, ColorRGBA c2);
    // The ball passed into segment part: the ring shatters and reports the smash.
    void EnemyTriggerEnter(EnemyCollision* part, Vec3 point);
    // Flings every segment off, hands them to the core's parent and removes the ring.
    void EnemyDeath();
    // A short widening pulse with the "ball_brick" sound, unless a pulse is running.
    void SetParticaleScale();

    void Awake() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    bool _mDeath = false;
};

}  // namespace rf
