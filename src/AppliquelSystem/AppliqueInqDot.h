// An ink splat: a decal built once on the platform under it, in the ball's colour, that fades
// out over its life (15 to 25 s) and is destroyed 0.1 s after.
#pragma once

#include "platform/Scene.h"

namespace rf {

class MeshRenderer;
class Appliquel;

class AppliqueInqDot : public ComponentOf<AppliqueInqDot> {
public:
    float m_lifeTime = 3;  // seconds of fading; drawn from 15..25 when the splat is created
    float m_time = 0;      // seconds since creation, summed from the frame durations
    Ref<MeshRenderer> mr;
    Ref<Appliquel> m_decal;
    ColorRGBA m_color{0, 0, 0, 0};

    // Colours the splat with c (its alpha is not shown) and builds its decal on what lies in
    // its box. Call once, right after placing, scaling and turning the new splat.
    void Build(ColorRGBA c);

    void Awake() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
