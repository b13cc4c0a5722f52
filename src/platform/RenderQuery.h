// Scene-wide lookups for renderers and other components, in a stable order: the live roots
// of a scene in order, each tree depth first, parents before children.
#pragma once

#include <vector>

#include "platform/Scene.h"

namespace rf {

class MeshRenderer;

// Calls fn(SceneObject&) for every active, not destroyed object of scene (none: nothing),
// in tree order. fn must not add or remove objects.
template <class Fn>
void ForEachActiveObject(const Scene* scene, Fn&& fn);
// Every mesh renderer on an active object of scene, in tree order (enabled or not).
std::vector<MeshRenderer*> ActiveMeshRenderers(const Scene* scene);

// ---- template members ----

namespace detail {
template <class Fn>
void WalkActive(SceneObject& o, Fn& fn) {
    if (o.IsDestroyed() || !o.activeInHierarchy()) return;  // an inactive object hides its subtree
    fn(o);
    for (size_t i = 0; i < o.childCount(); ++i) WalkActive(*o.child(i), fn);
}
}  // namespace detail

template <class Fn>
void ForEachActiveObject(const Scene* scene, Fn&& fn) {
    if (!scene) return;
    const auto& roots = scene->roots();
    for (size_t i = 0; i < roots.size(); ++i) detail::WalkActive(*roots[i], fn);
}

}  // namespace rf
