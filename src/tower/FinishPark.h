// The finish platform under the last ring: the ball's first landing wins the level, shows
// the landing object and pulses; entering its trigger ends fire mode and may leave ink.
#pragma once

#include <vector>

#include "platform/Scene.h"

namespace rf {

class MeshRenderer;

class FinishPark : public ComponentOf<FinishPark> {
public:
    Ref<SceneObject> m_prefParts;  // shown at the first landing, then cleared (finish done)
    Ref<SceneObject> m_coreObj;    // the body; pulses and carries the ParticleController
    Ref<MeshRenderer> m_topObj;    // the top surface
    // The level's colours, given by the tower builder: the chips of the burst shown at the
    // first landing take them (confetti).
    std::vector<ColorRGBA> m_confettiColors;

    // Colours the top surface.
    void SetColor(ColorRGBA col);
    // The landing pulse (0.51 s) and "ball_brick", unless the body is already pulsing.
    void ScaleEffect();

    void OnCollisionEnter(const Collision& c) override;
    void OnTriggerEnter(Collider* other) override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
