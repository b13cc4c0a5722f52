// Component: the scripted behaviour attached to a SceneObject, with the hooks the scene calls
// (in the order Scene::Frame documents) and the fields content files tune.
#pragma once

#include <memory>
#include <string>

#include "core/Fields.h"
#include "core/Object.h"

namespace rf {

class Scene;
class SceneObject;
class Services;
class Collider;
struct Collision;

// Scripted behaviour attached to a SceneObject. Hooks run in the order the Scene documents.
class Component : public Object {
public:
    ~Component() override;

    SceneObject* sceneObject() const { return owner_; }
    // The scene of its object (null before it is added to one): its clocks, its random source.
    // (This and isActiveAndEnabled are inline, in SceneObject.h.)
    Scene* scene() const;
    // The run's services, through its scene (only for a component in a scene).
    Services& services() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Once, when the component joins the live scene (added to a live object, or copied into
    // the scene with its template), before any Awake: where a singleton records itself, so a
    // template's component or a copy made only to learn the type never does.
    virtual void OnCreate() {}
    // Once, when the object first becomes active in the scene (before Instantiate returns).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before the component's first frame step.
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}

    // Physics callbacks, delivered after the fixed step that produced them.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*c*/) {}
    virtual void OnCollisionStay(const Collision& /*c*/) {}
    virtual void OnCollisionExit(const Collision& /*c*/) {}

    // Tuned fields, for the content loader and template copies.
    virtual void Fields(FieldVisitor&) {}
    // Checked after content sets the fields: empty when fine, else what rule is broken.
    virtual std::string Validate() const { return {}; }
    virtual std::unique_ptr<Component> Clone() const = 0;

    // Which of Start, Update and FixedUpdate the type overrides (kHook* bits); the frame
    // loop only visits components that have something to do.
    enum : unsigned { kHookStart = 1, kHookUpdate = 2, kHookFixedUpdate = 4, kHookAll = 7 };
    virtual unsigned Hooks() const { return kHookAll; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    // Slots in the scene's component lists (all, waiting to start, Update, FixedUpdate).
    int slot_[4] = {-1, -1, -1, -1};
};

}  // namespace rf
