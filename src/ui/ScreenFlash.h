// A flash of the whole screen that fades within a moment (a crash): the image on this object,
// kept at opacity 0 in between.
#pragma once

#include "platform/Scene.h"

namespace rf {

class UIImage;

class ScreenFlash : public ComponentOf<ScreenFlash> {
public:
    float m_peak = 0.55f;  // opacity at the start of a flash
    float m_time = 0.16f;  // seconds it takes to fade out
    void Play();
    float opacity() const;  // as drawn now

    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    float start_ = -1;  // game time of the last Play; < 0: none
};

}  // namespace rf
