#include "presentation/CameraShake.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace rf {

RF_COMPONENT(CameraShake);

void CameraShake::Kick(float scale) {
    float now = scene()->time();
    float left = start_ < 0 || m_time <= 0 ? 0 : 1 - (now - start_) / m_time;
    if (left > 0 && scale_ * left * left > scale) return;
    start_ = now;
    scale_ = scale;
    Update();
}

void CameraShake::Update() {
    Vec3 o;
    if (start_ >= 0 && m_time > 0) {
        float t = scene()->time() - start_;
        float k = 1 - t / m_time;
        if (k > 0) {
            // Decays with the square of the time left; x and y on different beats so the
            // view does not just slide along a line.
            float a = m_amplitude * scale_ * k * k;
            o = {a * (0.8f * std::sin(t * 71.0f) + 0.2f * std::sin(t * 133.0f)),
                 a * (0.7f * std::cos(t * 83.0f) + 0.3f * std::sin(t * 151.0f)), 0};
        } else {
            start_ = -1;
        }
    }
    offset_ = o;
    if (Camera* cam = GetComponent<Camera>()) cam->drawOffset = o;
}

void CameraShake::OnDisable() {
    if (Camera* cam = GetComponent<Camera>()) cam->drawOffset = {};
}

void CameraShake::Fields(FieldVisitor& v) {
    Field(v, "m_amplitude", m_amplitude);
    Field(v, "m_time", m_time);
}

}  // namespace rf
