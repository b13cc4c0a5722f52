// Spins its object about the vertical axis at a steady rate (the tower core).
#pragma once

#include "platform/Scene.h"

namespace rf {

class RotateComponent : public ComponentOf<RotateComponent> {
public:
    float m_speed = 0;  // radians per second

    // World rotation = t * m_speed about y, from the game clock: absolute, so it never drifts.
    void Update() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
