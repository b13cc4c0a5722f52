// A physics server without a simulation: each step returns the events a test queued for it,
// so the scene's delivery can be checked apart from any backend.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/Physics.h"

namespace physics_test {

using namespace rf;

struct ScriptedPhysics : PhysicsServer {
    // The events of the coming steps, one list per step; a step with none queued has none.
    std::deque<std::vector<ContactEvent>> queued;
    std::function<void()> onStep;  // runs at the start of every step

    static ContactEvent Event(ContactEvent::Phase phase, bool trigger, Collider* a, Collider* b,
                              std::vector<ContactPoint> contacts = {}) {
        ContactEvent e;
        e.phase = phase;
        e.trigger = trigger;
        e.a = a;
        e.b = b;
        e.lifeA = a->LifeToken();
        e.lifeB = b->LifeToken();
        e.contacts = std::move(contacts);
        return e;
    }

    void Step(float, std::vector<ContactEvent>& events) override {
        if (onStep) onStep();
        if (queued.empty()) return;
        for (ContactEvent& e : queued.front()) events.push_back(std::move(e));
        queued.pop_front();
    }
    void OnReparent(SceneObject*) override {}
    void AddBody(RigidBody* b) override { b->handle.p = this; }
    void RemoveBody(RigidBody* b) override { b->handle.p = nullptr; }
    void AddCollider(Collider* c) override { c->handle.p = this; }
    void RemoveCollider(Collider* c) override { c->handle.p = nullptr; }
    void ColliderChanged(Collider*) override {}
    void BodyChanged(RigidBody*) override {}
    void SetGravity(Vec3) override {}
    Vec3 GetVelocity(const RigidBody* b) const override { return b->velocity_; }
    void SetVelocity(RigidBody* b, Vec3 v) override { b->velocity_ = v; }
    Vec3 GetAngularVelocity(const RigidBody* b) const override { return b->angularVelocity_; }
    void SetAngularVelocity(RigidBody* b, Vec3 w) override { b->angularVelocity_ = w; }
    void Teleport(RigidBody*, Vec3) override {}
    bool Raycast(Vec3, Vec3, float, RaycastHit&, LayerMask, bool) override { return false; }
    bool SphereCast(Vec3, float, Vec3, float, RaycastHit&, LayerMask, bool) override { return false; }
};

}  // namespace physics_test
