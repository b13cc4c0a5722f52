#include "AppliquelSystem/Appliquel.h"

#include <cstdio>
#include <string>

#include "AppliquelSystem/AppliquelBuilder.h"
#include "AppliquelSystem/AppliquellUtils.h"
#include "core/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace rf {
namespace {

// Brings v into lo..hi; writes a log line naming the decal when it was outside.
void ClampTuning(const Appliquel& d, const char* name, float& v, float lo, float hi) {
    if (v >= lo && v <= hi) return;
    float was = v;
    v = v < lo ? lo : hi;  // NaN lands on hi
    auto text = [](float x) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", x);  // six significant digits, as streams write
        return std::string(buf);
    };
    Log::Warning("Appliquel on \"" + (d.sceneObject() ? d.sceneObject()->Path() : std::string()) +
                 "\": " + name + " " + text(was) + " is outside " + text(lo) + ".." + text(hi) +
                 ", using " + text(v));
}

}  // namespace

MeshFilter* Appliquel::meshFilter() {
    SceneObject* o = sceneObject();
    if (!o) return nullptr;
    if (MeshFilter* f = o->Get<MeshFilter>()) return f;
    return o->Add<MeshFilter>();
}

MeshRenderer* Appliquel::meshRenderer() {
    SceneObject* o = sceneObject();
    if (!o) return nullptr;
    if (MeshRenderer* r = o->Get<MeshRenderer>()) return r;
    return o->Add<MeshRenderer>();
}

void Appliquel::BuildAndSetDirty() {
    if (Sprite) AppliquellUtils::FixRatio(*this, oldScale);
    AppliquelBuilder::Build(*this);
}

void Appliquel::Awake() {
    meshRenderer();
    // A copy of a decal (or of a template holding one) starts out sharing the original's
    // mesh object; it must never write into it, so it lets go and builds a fresh one.
    if (MeshFilter* f = meshFilter()) f->mesh.reset();
    oldScale = {};
    ClampTuning(*this, "MaxAngle", MaxAngle, kMinAngle, kMaxAngle);
    ClampTuning(*this, "Offset", Offset, kMinOffset, kMaxOffset);
}

void Appliquel::OnEnable() {
    // There is no scene editor: the game is always running, and a running decal is built only
    // through BuildAndSetDirty. Its renderer keeps drawing the mesh.
    SetEnabled(false);
}

void Appliquel::Fields(FieldVisitor& v) {
    Field(v, "Material", Material);
    Field(v, "Sprite", Sprite);
    // Stored as an int so that content can write -1 for every layer.
    int mask = static_cast<int>(LayerMask.value);
    Field(v, "LayerMask", mask);
    LayerMask.value = static_cast<uint32_t>(mask);
    Field(v, "MaxAngle", MaxAngle);
    Field(v, "Offset", Offset);
}

std::string Appliquel::Validate() const {
    if (Sprite) {
        const rf::Sprite& s = *Sprite;
        if (!s.texture) return "Sprite \"" + s.name + "\" has no texture";
        if (s.texture->width <= 0 || s.texture->height <= 0)
            return "Sprite \"" + s.name + "\" is on a texture without texels";
        if (!(s.rect.width > 0) || !(s.rect.height > 0))
            return "Sprite \"" + s.name + "\" has no width or height";
        if (Material && Material->mainTexture != s.texture)
            return "Material \"" + Material->name + "\" must have Sprite \"" + s.name +
                   "\"'s texture as its main texture";
    }
    return {};
}

RF_COMPONENT(Appliquel);

}  // namespace rf
