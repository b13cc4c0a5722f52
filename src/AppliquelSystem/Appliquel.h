// A decal: paints Sprite onto the meshes and terrains inside the box that is its own object
// (position = centre, rotation = orientation, scale = size). It looks along its local +z; the
// mesh it builds lives in its local space and is drawn by its own mesh renderer.
#pragma once

#include <memory>

#include "platform/Scene.h"

namespace rf {

class Material;
class Sprite;
class MeshFilter;
class MeshRenderer;

class Appliquel final : public ComponentOf<Appliquel> {
public:
    static constexpr float kMinAngle = 1, kMaxAngle = 180;           // degrees
    static constexpr float kMinOffset = 0.005f, kMaxOffset = 0.05f;  // decal-space units

    // Drawn with this material; its main texture must be Sprite's texture.
    std::shared_ptr<rf::Material> Material;
    std::shared_ptr<rf::Sprite> Sprite;
    // Only objects and terrains on these layers receive the decal.
    rf::LayerMask LayerMask;
    // Largest angle, degrees, between a surface normal and the decal's -z that is painted.
    float MaxAngle = 90;
    // How far the mesh is pushed off the surfaces along its normals, decal-space units.
    float Offset = 0.009f;
    // Local scale found at the last aspect-ratio fix. Not saved; copies start at zero.
    Vec3 oldScale;

    // The mesh holder and renderer on this object, added when missing.
    MeshFilter* meshFilter();
    MeshRenderer* meshRenderer();

    // Makes the box's x:y match the sprite's width:height, then rebuilds the decal mesh.
    void BuildAndSetDirty();

    // Adds the mesh holder and renderer, drops a mesh shared with the decal this one was
    // copied from, and brings MaxAngle and Offset into range (with a log line).
    void Awake() override;
    // The running game never rebuilds decals per frame: the component turns itself off.
    void OnEnable() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
