#include "platform/RenderQuery.h"

#include <typeinfo>

#include "platform/Render.h"

namespace rf {
namespace {

void Walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    if (o.IsDestroyed() || !o.activeInHierarchy()) return;  // an inactive object hides its subtree
    fn(o);
    for (size_t i = 0; i < o.childCount(); ++i) Walk(*o.child(i), fn);
}

}  // namespace

void ForEachActiveObject(const Scene* scene, const std::function<void(SceneObject&)>& fn) {
    if (!scene) return;
    const auto& roots = scene->roots();
    for (size_t i = 0; i < roots.size(); ++i) Walk(*roots[i], fn);
}

std::vector<MeshRenderer*> ActiveMeshRenderers(const Scene* scene) {
    std::vector<MeshRenderer*> out;
    ForEachActiveObject(scene, [&](SceneObject& o) {
        for (size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.component(i);
            if (c->IsDestroyed()) continue;
            // An exact type check first: it is the common case and much cheaper than a cast.
            if (typeid(*c) == typeid(MeshRenderer)) out.push_back(static_cast<MeshRenderer*>(c));
            else if (auto* r = dynamic_cast<MeshRenderer*>(c)) out.push_back(r);
        }
    });
    return out;
}

}  // namespace rf
