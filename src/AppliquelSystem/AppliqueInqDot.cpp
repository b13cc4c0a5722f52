#include "AppliquelSystem/AppliqueInqDot.h"

#include "AppliquelSystem/Appliquel.h"
#include "core/Random.h"
#include "core/Trace.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace rf {

void AppliqueInqDot::Awake() {
    m_lifeTime = scene()->random().Range(15.0f, 25.0f);
    mr = GetComponent<MeshRenderer>();
    // Fully transparent at m_lifeTime; gone a moment later (or earlier, with its platform).
    sceneObject()->scene()->Destroy(sceneObject(), m_lifeTime + 0.1f);
}

void AppliqueInqDot::Build(ColorRGBA c) {
    if (!mr) mr = GetComponent<MeshRenderer>();
    // Shows only until the build below assigns the decal's material; the fade then colours
    // a fresh copy of that one.
    if (mr) mr->material()->SetColor("_Color", c);
    m_color = c;
    m_decal = GetComponent<Appliquel>();
    if (m_decal) m_decal->BuildAndSetDirty();
    if (!mr) mr = GetComponent<MeshRenderer>();  // the decal adds one when the splat had none

    if (Trace::On()) {
        int tris = 0, verts = 0;
        if (auto* f = GetComponent<MeshFilter>(); f && f->mesh) {
            tris = static_cast<int>(f->mesh->triangles.size() / 3);
            verts = static_cast<int>(f->mesh->vertices.size());
        }
        const SceneObject* on = sceneObject()->parent();
        Trace::Emit(
            "splat",
            {{"on", on ? on->name : sceneObject()->name}, {"tris", tris}, {"verts", verts}});
    }
}

void AppliqueInqDot::Update() {
    m_time += sceneObject()->scene()->deltaTime();
    if (!mr) return;
    float k = Clamp01(m_time / m_lifeTime);
    mr->material()->SetColor("_Color", {m_color.r, m_color.g, m_color.b, 1 - k});
}

void AppliqueInqDot::Fields(FieldVisitor& v) {
    Field(v, "m_lifeTime", m_lifeTime);
    Field(v, "m_time", m_time);
    Field(v, "mr", mr);
    Field(v, "m_decal", m_decal);
    Field(v, "m_color", m_color);
}

std::string AppliqueInqDot::Validate() const {
    if (!GetComponent<Appliquel>()) return "a splat needs an Appliquel on the same object";
    return {};
}

RF_COMPONENT(AppliqueInqDot);

}  // namespace rf
