// Scene-wide lookups for renderers and other components, in a stable order: the live roots
// of a scene in order, each tree depth first, parents before children.
#pragma once

#include <functional>
#include <vector>

#include "platform/Scene.h"

namespace rf {

class MeshRenderer;

// Calls fn for every active, not destroyed object of scene (none: nothing), in tree order.
void ForEachActiveObject(const Scene* scene, const std::function<void(SceneObject&)>& fn);
// Every mesh renderer on an active object of scene, in tree order (enabled or not).
std::vector<MeshRenderer*> ActiveMeshRenderers(const Scene* scene = Scene::Current());

}  // namespace rf
