#include "platform/SceneTemplate.h"

namespace rf {

SceneTemplate::SceneTemplate(Scene* scene, SceneObject* root) : scene_(scene), root_(root) {}

SceneTemplate::~SceneTemplate() {
    DestroyTemplate();
}

void SceneTemplate::DestroyTemplate() {
    // The Ref reads null when the scene (and so the template) is already gone.
    if (SceneObject* r = root_.get()) scene_->DestroyImmediate(r);
    root_ = nullptr;
}

}  // namespace rf
