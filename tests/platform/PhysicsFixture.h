// A scene with the Bullet physics server, a component that logs every physics callback,
// and builders for balls, blocks and a spinning ring of wedge segments.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/bullet/Bullet.h"

namespace physics_test {

using namespace rf;

// Logs each callback as "<step> <tag> <phase> <other object>".
struct Recorder : ComponentOf<Recorder> {
    std::vector<std::string>* log = nullptr;
    const int* step = nullptr;
    std::string tag;
    std::vector<Collision> collisions;  // the data of every collision callback
    // Runs after the callback is logged; may destroy anything, this component included.
    std::function<void(Recorder&, const std::string& phase, Collider* other)> react;

    void Note(const std::string& phase, Collider* other) {
        // Marks a call that reaches a dead or switched-off receiver, or names a dead collider.
        bool stale = IsDestroyed() || !isActiveAndEnabled() || !other || other->IsDestroyed() ||
                     !other->isActiveAndEnabled();
        if (log)
            log->push_back(std::to_string(*step) + " " + tag + " " + phase + " " +
                           (stale ? std::string("STALE") : other->sceneObject()->name));
        if (stale) return;
        if (react) {
            auto fn = react;  // the call may destroy this component
            fn(*this, phase, other);
        }
    }
    void OnTriggerEnter(Collider* o) override { Note("trigger-enter", o); }
    void OnTriggerStay(Collider* o) override { Note("trigger-stay", o); }
    void OnTriggerExit(Collider* o) override { Note("trigger-exit", o); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Note("collision-enter", c.collider);
    }
    void OnCollisionStay(const Collision& c) override {
        collisions.push_back(c);
        Note("collision-stay", c.collider);
    }
    void OnCollisionExit(const Collision& c) override {
        collisions.push_back(c);
        Note("collision-exit", c.collider);
    }
};

inline std::vector<Vec3> BoxPoints(Vec3 size) {
    Vec3 h = size * 0.5f;
    std::vector<Vec3> out;
    for (int i = 0; i < 8; ++i)
        out.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    return out;
}

// An annular sector between angles a0 and a1 (degrees from +z towards +x), y from 0 to h.
inline std::vector<Vec3> WedgePoints(float a0, float a1, float inner, float outer, float h) {
    std::vector<Vec3> out;
    for (float y : {0.0f, h}) {
        for (float a : {a0, a1}) {
            float r = a * kDeg2Rad;
            out.push_back({inner * std::sin(r), y, inner * std::cos(r)});
        }
        for (int i = 0; i <= 4; ++i) {
            float r = (a0 + (a1 - a0) * i / 4.0f) * kDeg2Rad;
            out.push_back({outer * std::sin(r), y, outer * std::cos(r)});
        }
    }
    return out;
}

struct PhysicsFixture : ::testing::Test {
    Scene scene;
    std::vector<std::string> log;
    int step = 0;

    PhysicsFixture() { scene.SetPhysics(CreateBulletPhysics()); }
    PhysicsServer* physics() { return scene.physics(); }

    // Whole fixed steps of 0.02 s, each one frame.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++step;
            scene.Frame(0.02f, 0.02f);
        }
    }

    Recorder* Record(SceneObject* o, const std::string& tag = {}) {
        auto* r = o->Add<Recorder>();
        r->log = &log;
        r->step = &step;
        r->tag = tag.empty() ? o->name : tag;
        return r;
    }

    // A dynamic sphere without gravity, moving at velocity.
    SceneObject* Ball(const std::string& name, Vec3 pos, Vec3 velocity = {}, float radius = 0.5f,
                      bool trigger = false) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(pos);
        auto* b = o->Add<RigidBody>();
        b->useGravity = false;
        auto* s = o->Add<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        b->SetVelocity(velocity);
        Record(o);
        return o;
    }

    // A body-less block: a box, a sphere (size.x is the diameter) or a hull.
    enum class Shape { Box, Sphere, Hull };
    SceneObject* Block(const std::string& name, Vec3 centre, Vec3 size, bool trigger,
                       Shape shape = Shape::Box, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent);
        o->SetPosition(centre);
        Collider* c = nullptr;
        if (shape == Shape::Box) {
            auto* b = o->Add<BoxCollider>();
            b->size = size;
            c = b;
        } else if (shape == Shape::Sphere) {
            auto* s = o->Add<SphereCollider>();
            s->radius = size.x * 0.5f;
            c = s;
        } else {
            auto* h = o->Add<ConvexCollider>();
            h->points = BoxPoints(size);
            c = h;
        }
        c->isTrigger = trigger;
        c->Changed();
        Record(o);
        return o;
    }

    // Lines of the log about one tag.
    std::vector<std::string> Of(const std::string& tag) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.find(" " + tag + " ") != std::string::npos) out.push_back(l);
        return out;
    }
    // The first step at which a line contains text, or -1.
    int FirstStep(const std::string& text) const {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return std::stoi(l);
        return -1;
    }
};

}  // namespace physics_test
