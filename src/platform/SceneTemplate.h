// A scene-object template held as an asset (what a content bundle gives for a template
// entry). The template tree lives in its scene; it is destroyed with the last holder of
// this asset, or earlier by a bundle unloaded with its objects.
#pragma once

#include "platform/Asset.h"
#include "platform/Scene.h"

namespace rf {

class SceneTemplate : public Asset {
public:
    SceneTemplate(Scene* scene, SceneObject* root);
    ~SceneTemplate() override;
    SceneTemplate(const SceneTemplate&) = delete;
    SceneTemplate& operator=(const SceneTemplate&) = delete;

    // The template root; null once it has been destroyed.
    SceneObject* root() const { return root_.get(); }
    Scene* scene() const { return scene_; }
    // The name the template was authored with; copies are given it.
    std::string objectName;
    // Destroys the template tree now (copies made from it stay).
    void DestroyTemplate();

private:
    Scene* scene_;
    Ref<SceneObject> root_;
};

}  // namespace rf
