// The ink source on the ball: names the splat template that a bounce copies under the touched
// platform. Its object's world position is where new splats are placed.
#pragma once

#include "platform/Scene.h"

namespace rf {

class AppliqueInq : public ComponentOf<AppliqueInq> {
public:
    // The splat template: carries AppliqueInqDot, an Appliquel and a mesh renderer.
    Ref<SceneObject> m_prefInq;

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
