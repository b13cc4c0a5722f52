#include "platform/RenderQuery.h"

#include "platform/Render.h"

namespace rf {

std::vector<MeshRenderer*> ActiveMeshRenderers(const Scene* scene) {
    std::vector<MeshRenderer*> out;
    ForEachActiveObject(scene, [&](SceneObject& o) {
        for (size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.component(i);
            // The exact type: a renderer type derived from MeshRenderer would not survive a
            // template copy (Clone makes a MeshRenderer), so there are none; and it is far
            // cheaper than a cast on every component of the scene.
            if (!c->IsDestroyed() && IsExactly<MeshRenderer>(*c))
                out.push_back(static_cast<MeshRenderer*>(c));
        }
    });
    return out;
}

}  // namespace rf
