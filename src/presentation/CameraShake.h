// A short shake of the drawn view that dies away (a crash): moves the camera's drawn pose
// (Camera::drawOffset) on a wobble of a few fixed frequencies, so the same run shakes the same
// way. The camera's object, and all the game reads of it, stay put.
#pragma once

#include "platform/Scene.h"

namespace rf {

class CameraShake : public ComponentOf<CameraShake> {
public:
    float m_amplitude = 0.09f;  // world units at the start of a kick
    float m_time = 0.38f;       // seconds until it has died away

    // Starts a shake, scale times the amplitude (a stronger kick over a running one wins).
    void Kick(float scale = 1);
    // The offset drawn now, in the camera's axes.
    Vec3 offset() const { return offset_; }

    void Update() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    float start_ = -1, scale_ = 0;
    Vec3 offset_;
};

}  // namespace rf
