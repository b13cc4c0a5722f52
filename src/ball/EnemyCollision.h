// A segment of a platform ring: decides what a contact with the ball means (a smash of the
// ring, a stop or death on a dark segment, or an ink splat).
#pragma once

#include "platform/Scene.h"

namespace rf {

class PlayerMover;
class PlayerController;

class EnemyCollision : public ComponentOf<EnemyCollision> {
public:
    bool isBoss = false;  // a dark, deadly segment

    // Makes the segment dark: its collider becomes solid. The segment must carry a collider.
    void SetBossEnemy();
    // Colours the segment's own material copy, when it has a mesh renderer.
    void SetColor(ColorRGBA c);
    // Leaves an ink splat from the ink source on other under parent, in the colour of b
    // (looked up from other when null). rotation: Euler angles in radians. bm is unused.
    static void BornInq(SceneObject* other, SceneObject* parent, PlayerMover* bm,
                        PlayerController* b, Vec3 rotation);

    void OnTriggerEnter(Collider* other) override;
    void OnCollisionEnter(const Collision& c) override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    bool TakesContacts() const;
};

}  // namespace rf
