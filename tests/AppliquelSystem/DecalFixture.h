// Small scene builders for the decal tests: receivers with quad meshes, sprites on textures,
// and decal boxes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppliquelSystem/Appliquel.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Terrain.h"

namespace rf::test {

// Two triangles (a, b, c) and (a, c, d).
inline std::shared_ptr<Mesh> QuadMesh(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices({a, b, c, d});
    m->triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

// A floor at y = 0 spanning -half..half in x and z, facing up (+y).
inline std::shared_ptr<Mesh> FloorMesh(float half) {
    return QuadMesh({-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half});
}

inline std::shared_ptr<Texture> MakeTexture(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(static_cast<size_t>(w * h * 4), 255);
    return t;
}

inline std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<Texture> tex, Rect rect) {
    auto s = std::make_shared<Sprite>();
    s->name = "blot";
    s->texture = std::move(tex);
    s->rect = rect;
    return s;
}

inline std::shared_ptr<Material> MakeMaterial(std::shared_ptr<Texture> tex,
                                              ColorRGBA c = ColorRGBA::white()) {
    auto m = std::make_shared<Material>();
    m->name = "ink";
    m->mainTexture = std::move(tex);
    m->SetColor("_Color", c);
    return m;
}

// A decal box looking straight down (local +z = world -y), its local y along world +z.
inline Quat LookDown() {
    return FromEulerDeg({90, 0, 0});
}

struct DecalScene : ::testing::Test {
    Scene scene;
    std::shared_ptr<Texture> texture = MakeTexture(64, 64);
    std::shared_ptr<Sprite> sprite = MakeSprite(texture, {0, 0, 64, 64});
    std::shared_ptr<Material> material = MakeMaterial(texture);

    SceneObject* Receiver(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos = {},
                          Quat rot = Quat::identity(), Vec3 scale = Vec3::one()) {
        SceneObject* o = scene.CreateObject(name);
        o->SetLocalPosition(pos);
        o->SetLocalRotation(rot);
        o->SetLocalScale(scale);
        o->Add<MeshFilter>()->mesh = std::move(mesh);
        o->Add<MeshRenderer>();
        return o;
    }

    Appliquel* Decal(const std::string& name, Vec3 pos, Quat rot = LookDown(),
                     Vec3 scale = Vec3::one(), SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent);
        o->SetLocalPosition(pos);
        o->SetLocalRotation(rot);
        o->SetLocalScale(scale);
        auto* d = o->Add<Appliquel>();
        d->Material = material;
        d->Sprite = sprite;
        return d;
    }

    static Mesh* MeshOf(const Appliquel* d) {
        auto* f = d->sceneObject()->Get<MeshFilter>();
        return f ? f->mesh.get() : nullptr;
    }
};

}  // namespace rf::test
