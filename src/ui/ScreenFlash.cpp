/*
 * Play only stamps the scene clock, and Update recomputes the image's alpha from the time elapsed
 * since then.
 */
#include "ui/ScreenFlash.h"

#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

namespace rf {

RF_COMPONENT(ScreenFlash);

void ScreenFlash::Play() {
    start_ = scene()->time();
    Update();
}

float ScreenFlash::opacity() const {
    if (start_ < 0 || m_time <= 0) return 0;
    // Halfway through the fade k is 0.5, so a peak of 0.55 gives 0.1375.
    float k = 1 - Clamp01((scene()->time() - start_) / m_time);
    return m_peak * k * k;  // a sharp fall, then a soft tail
}

void ScreenFlash::Update() {
    if (UIImage* img = GetComponent<UIImage>()) img->color.a = opacity();
}

void ScreenFlash::Fields(FieldVisitor& v) {
    Field(v, "m_peak", m_peak);
    Field(v, "m_time", m_time);
}

}  // namespace rf
