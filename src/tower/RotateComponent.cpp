/*
 * Sets the object's yaw from the scene clock, overwriting any tilt it was given elsewhere.
 */
#include "tower/RotateComponent.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(RotateComponent);

void RotateComponent::Update() {
    sceneObject()->SetRotation(FromEuler({0, scene()->time() * m_speed, 0}));
}

void RotateComponent::Fields(FieldVisitor& v) {
    Field(v, "m_speed", m_speed);
}

}  // namespace rf
