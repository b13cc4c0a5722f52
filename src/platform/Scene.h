// The scene graph: SceneObject nodes with transforms and components, templates copied by
// Instantiate, destruction, and the Scene that owns them and runs the frame loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Fields.h"
#include "core/Math.h"
#include "core/Object.h"
#include "core/Random.h"

namespace rf {

class Scene;
class SceneObject;
class Collider;
struct Collision;
struct ContactEvent;

// Scripted behaviour attached to a SceneObject. Hooks run in the order the Scene documents.
class Component : public Object {
public:
    ~Component() override;

    SceneObject* sceneObject() const { return owner_; }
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

// CRTP helper: gives a component type its Clone.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A hook is overridden when its member pointer no longer names Component's own.
    unsigned Hooks() const override {
        unsigned h = 0;
        if constexpr (!std::is_same_v<decltype(&Derived::Start), void (Component::*)()>)
            h |= Component::kHookStart;
        if constexpr (!std::is_same_v<decltype(&Derived::Update), void (Component::*)()>)
            h |= Component::kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&Derived::FixedUpdate), void (Component::*)()>)
            h |= Component::kHookFixedUpdate;
        return h;
    }
};

// Whether c is a T and not of a type derived from it. The type records of this program are
// one per type (it is one executable and loads no libraries), so their addresses tell, where
// the standard comparison compares the types' names character by character.
template <class T>
bool IsExactly(const Component& c) {
    return &typeid(c) == &typeid(T);
}

// c as a T (T itself or a type derived from it), or null; T is const when c is. The same
// answer as dynamic_cast, which compares type names character by character (the type records
// are not merged in this build) and cost long runs a tenth of their time: here the answer
// for each dynamic type is worked out once per thread. c must not be null.
template <class T, class C>
T* ComponentCast(C* c) {
    static_assert(std::is_base_of_v<Object, std::remove_const_t<C>>);
    static_assert(std::is_base_of_v<Component, std::remove_const_t<T>>);
    // Answers by dynamic type, in slots chosen by the type record's address; a slot that
    // holds another type asks dynamic_cast again.
    struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    thread_local Slot slots[64];
    const std::type_info* type = &typeid(*c);
    Slot& s = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (s.type != type) {
        s.type = type;
        s.is = dynamic_cast<T*>(c) != nullptr;
    }
    return s.is ? static_cast<T*>(c) : nullptr;
}

// Holds an object's placement for it and writes it only when it is wanted: the physics
// server keeps the placement of flying debris, which a headless run never looks at. The object
// asks Settle before its placement is read or changed (the keeper writes what it holds), and
// lets the keeper go, after a last Settle, when it gains a child (whose world placement is
// worked out from its parent's fields): Released tells the keeper so.
class PlacementKeeper {
public:
    virtual ~PlacementKeeper() = default;
    virtual void Settle(SceneObject& o) = 0;
    virtual void Released(SceneObject& o) = 0;
};

// A node of the scene graph. Owned by its parent (or the Scene when it is a root).
class SceneObject : public Object {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    int layer = 0;
    bool isStatic = false;

    Scene* scene() const { return scene_; }
    bool isTemplate() const { return template_; }
    // Its destruction is under way: its components are being told (OnDisable, OnDestroy).
    bool beingDestroyed() const { return destroyPending_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    // Placement relative to the parent.
    Vec3 localPosition() const {
        Settle();
        return localPos_;
    }
    Quat localRotation() const {
        Settle();
        return localRot_;
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    // Both at once: one placement change.
    void SetLocalPlacement(Vec3 p, Quat r);
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return ToEulerDeg(localRotation()); }  // degrees
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(FromEulerDeg(deg)); }

    // Placement in the world.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;  // product of the scales up the hierarchy
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    Vec3 eulerAngles() const { return ToEulerDeg(rotation()); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint3x4(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint3x4(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }

    // Turns the object about the world axis through point (degrees), position and rotation.
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    // Turns the object about an axis in its own (local) frame, degrees.
    void Rotate(Vec3 axis, float degrees);

    // Set whenever this object's or an ancestor's placement changes; cleared by its reader.
    bool hasChanged = true;

    SceneObject* parent() const { return parent_; }
    // Re-parents under p (nullptr: a root); keepWorld keeps the world placement.
    void SetParent(SceneObject* p, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    // Makes room for n children, so that adding them one by one does not reallocate.
    void ReserveChildren(size_t n) { children_.reserve(n); }
    SceneObject* child(size_t i) const { return children_[i].get(); }
    SceneObject* FindChild(const std::string& childName) const;  // direct children only
    // Path of names separated by '/', relative to this object.
    SceneObject* FindPath(const std::string& path) const;
    bool IsDescendantOf(const SceneObject* ancestor) const;  // true for itself as well
    std::string Path() const;

    // Components.
    template <class T>
    T* Get() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetInParent() const;  // itself first, then the nearest ancestor
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T, class... Args>
    T* Add(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> c);
    size_t componentCount() const { return components_.size(); }
    Component* component(size_t i) const { return components_[i].get(); }
    void RemoveComponent(Component* c);  // destroys it at once

    // Hands the placement to keeper, or takes it back (null); see PlacementKeeper.
    void SetPlacementKeeper(PlacementKeeper* keeper) { keeper_ = keeper; }

    // Counter bumped on every placement change of this object (not of its ancestors). A
    // keeper's placement counts when it is written.
    uint32_t localRevision() const { return localRevision_; }
    // Counter bumped on every placement change of this object or of any object below it, so
    // that whether anything below an object moved is known without visiting them.
    uint32_t treeRevision() const { return treeRevision_; }

private:
    friend class Scene;
    friend class Component;
    SceneObject(Scene* scene, std::string name, bool isTemplate);

    void MarkWorldDirty();
    void CountPlacementChange();
    void Settle() const {
        if (keeper_) [[unlikely]]
            AskKeeper();
    }
    void AskKeeper() const;  // out of line: most objects have no keeper
    void UpdateWorld() const;
    void RefreshActive(bool parentActive);

    Scene* scene_;
    bool template_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool wakeDeferred_ = false;  // created by a loader or copy: woken by Scene::WakeTree
    bool destroyPending_ = false;
    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_{1, 1, 1};
    uint32_t localRevision_ = 0;
    uint32_t treeRevision_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    // Next to the world cache, which every read of the placement looks at too.
    PlacementKeeper* keeper_ = nullptr;
    mutable bool worldDirty_ = true;
    mutable Mat4 world_;
    mutable Quat worldRot_;
    mutable Vec3 worldScale_{1, 1, 1};
};

class PhysicsServer;
class AudioServer;
class RenderServer;
class FrameHistory;
struct DrawList;
class InputSource;

// Owns the scene graph, the templates, the clocks, the scheduled calls and the servers,
// and runs the frame loop (see Frame).
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene most recently made current (the newest one, unless changed). The current
    // scene's random source is the shared one (Random::Shared).
    static Scene* Current();
    void MakeCurrent();
    RandomSource& random() { return random_; }

    // A new object, active, under parent (nullptr: a root); under a template it is part of the
    // template. Components added to a live object wake at once, unless wakes are deferred.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // A new template root: kept outside the live scene, never stepped, only copied.
    SceneObject* CreateTemplate(std::string name);
    // Copies a tree with its components and field values under parent. References to
    // objects inside the copied tree point to their copies. Wakes the copy before returning.
    SceneObject* Instantiate(const SceneObject* original, SceneObject* parent = nullptr);
    // Copy without waking (for loaders that wire fields first); WakeTree finishes it.
    SceneObject* CopyTree(const SceneObject* original, SceneObject* parent, bool asTemplate);
    // Runs Awake and OnEnable for every not-yet-woken component in the active tree.
    void WakeTree(SceneObject* root);
    // Between these, added components do not wake (loaders wire fields first, then WakeTree).
    void BeginDeferredWake() { ++deferWake_; }
    void EndDeferredWake() { --deferWake_; }

    // Destroys at once: callbacks run, references read null; memory goes at frame end.
    void DestroyImmediate(Object* o);
    // Destroys o's tree as DestroyImmediate does and frees it at once, for a caller that
    // replaces a large tree and wants its memory used again for the new one. Nothing of the
    // tree may be running (on the call stack) when it is called.
    void DestroyAndFree(SceneObject* o);
    // Destroys at the end of the current frame (delay 0) or after delay seconds of game time.
    void Destroy(Object* o, float delay = 0);

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* FindTemplate(const std::string& name) const;
    SceneObject* Find(const std::string& path) const;  // "Root/Child/..." among live roots

    // One rendered frame of length dt seconds (game time); realDt advances the real clock.
    // This is the frame loop, the one place its order is decided:
    //   1. Clocks: game time advances by dt, real time by realDt; frameCount goes up.
    //   2. Start for components that have not started yet.
    //   3. Fixed steps, as many as are due (one per fixedDeltaTime of game time), each:
    //      a. FixedUpdate of every component;
    //      b. the physics step;
    //      c. the trigger and contact events of that step, delivered to the components
    //         (DeliverContacts, Physics.h).
    //   4. Input: the application's input sources, in their order (script, bot, device).
    //   5. Start for components made since, then Update of every component (frame steps).
    //   6. Scheduled calls (Invoke, InvokeRepeating) and waiting routines whose time has come.
    //   7. Destroys deferred to the end of the frame or whose delay has passed.
    //   8. Audio: the audio server's per-frame update (delayed starts, finished voices).
    //   9. Drawing: the draw list is built from the scene and the render server draws it.
    void Frame(float dt, float realDt);

    // Clocks. time and deltaTime hold one value for a whole frame.
    float time() const { return time_; }
    // The same game time in double precision, the exact sum of the frames' dt (time() rounds
    // it to float): for clocks that count samples, such as the audio mix.
    double timeExact() const { return timeSum_; }
    float deltaTime() const { return deltaTime_; }
    float fixedDeltaTime() const { return fixedDt_; }
    void SetFixedDeltaTime(float dt) { fixedDt_ = dt; }
    double realtime() const { return realtime_; }
    long frameCount() const { return frameCount_; }
    int targetFrameRate = 60;

    // Scheduling, owned by a component: cancelled when the owner is destroyed.
    void Invoke(Component* owner, std::function<void()> fn, float delay);
    void InvokeRepeating(Component* owner, std::function<void()> fn, float delay, float rate);
    void CancelInvoke(Component* owner);
    // A waiting routine step: fn runs once seconds from now (game or real time), never in
    // the frame it was started. Dropped when the owner's object is deactivated or destroyed.
    void Wait(Component* owner, float seconds, bool realTime, std::function<void()> fn);
    size_t pendingWaits() const { return waits_.size(); }

    // Servers. The physics server is stepped in the fixed steps.
    PhysicsServer* physics() const { return physics_.get(); }
    void SetPhysics(std::unique_ptr<PhysicsServer> p);
    AudioServer* audio() const { return audio_.get(); }
    void SetAudio(std::unique_ptr<AudioServer> a);
    // The drawing phase: with a render server set, each frame builds its draw list for a
    // viewport of width x height pixels and hands it to the server. Without one nothing is
    // drawn and nothing is simulated for drawing.
    RenderServer* render() const { return render_.get(); }
    void SetRender(std::unique_ptr<RenderServer> r);
    void SetViewport(int width, int height);
    int viewportWidth() const { return viewportW_; }
    int viewportHeight() const { return viewportH_; }
    // The last frame's draw list (empty until a frame has been drawn).
    const DrawList& drawList() const { return *drawList_; }
    // What drawing remembers between frames (the bodies' poses at the last fixed step).
    FrameHistory& frameHistory() { return *history_; }
    // How far the frame's time lies past the end of the last fixed step, in steps (0..1).
    float stepInterpolation() const { return static_cast<float>(fixedAccum_ / fixedDt_); }

    // Sources polled in the input phase of each frame, in the order added; not owned.
    void AddInputSource(InputSource* source);
    void RemoveInputSource(InputSource* source);

    // Every live component in creation order, with null slots where components were removed.
    const std::vector<Component*>& liveComponents() const { return lists_[kAll]; }

private:
    friend class SceneObject;
    friend class Component;

    void Adopt(SceneObject* parent, std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> Detach(SceneObject* obj);
    void Register(Component* c);
    void Unregister(Component* c);
    void MakeHole(int list, Component* c);  // nulls c's slot in the list
    void WakeComponent(Component* c);
    void DestroyTree(SceneObject* obj);
    void DestroyComponent(Component* c);
    void DropInactiveWaits();
    void RunScheduled();
    void StartPending();
    void FlushDestroys();

    struct Call {
        Component* owner;
        std::shared_ptr<bool> ownerLife;
        std::function<void()> fn;
        double due;
        float rate;  // < 0: once
    };
    struct WaitStep {
        Component* owner;
        std::shared_ptr<bool> ownerLife;
        std::function<void()> fn;
        double due;
        bool realTime;
        long startFrame;
    };
    struct TimedDestroy {
        Object* obj;
        std::shared_ptr<bool> life;
        double due;
        uint64_t order;  // of the Destroy calls

        // The heap's order: the top is the one due first, the earlier call among those due
        // together.
        static bool DueLater(const TimedDestroy& a, const TimedDestroy& b) {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    // Component lists: every live one, those waiting for Start, and those with an Update or
    // FixedUpdate, each in creation order. Removal leaves a null slot; a list is compacted at
    // the end of a frame once a quarter of its slots are null, so that a run destroying a few
    // objects every frame does not shift thousands of slots each time.
    enum { kAll, kStarting, kUpdating, kFixed, kListCount };
    std::vector<Component*> lists_[kListCount];
    // Per list, the first null slot (SIZE_MAX when there is none) and the number of them.
    size_t firstHole_[kListCount] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    size_t holes_[kListCount] = {};
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Call> calls_;
    std::vector<WaitStep> waits_;
    // A heap (TimedDestroy::DueLater): a long run has hundreds of delayed destroys waiting, and
    // the frame looks only at those due.
    std::vector<TimedDestroy> destroys_;
    uint64_t destroysMade_ = 0;
    std::vector<TimedDestroy> dueDestroys_;  // scratch of FlushDestroys
    int deferWake_ = 0;

    float time_ = 0;
    double timeSum_ = 0;  // time_ is read from it: float sums drift 0.1 s in 10 minutes at 60 fps
    float deltaTime_ = 0;
    float fixedDt_ = 0.02f;
    double fixedAccum_ = 0;
    double realtime_ = 0;
    long frameCount_ = 0;

    // Scratch lists of CopyTree and WakeTree (per nesting depth), reused between calls.
    struct CopyScratch {
        std::vector<const SceneObject*> order;
        std::vector<int> parents;
        std::vector<std::pair<const Object*, Object*>> map;  // original -> copy, sorted
        std::vector<Component*> copies;
        std::vector<SceneObject*> made;
    };
    struct WakeScratch {
        std::vector<SceneObject*> order, stack;
    };
    CopyScratch copyScratch_;
    std::deque<WakeScratch> wakeScratch_;  // a deque: growing keeps outer depths in place
    int wakeDepth_ = 0;

    std::unique_ptr<PhysicsServer> physics_;
    std::vector<ContactEvent> contacts_;  // of the last physics step, kept for its capacity
    std::unique_ptr<AudioServer> audio_;
    std::unique_ptr<RenderServer> render_;
    std::unique_ptr<FrameHistory> history_;
    std::unique_ptr<DrawList> drawList_;
    int viewportW_ = 540, viewportH_ = 960;
    std::vector<InputSource*> inputSources_;
    RandomSource random_;
};

// ---- template members ----

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->Get<T>() : nullptr;
}

template <class T>
T* SceneObject::Get() const {
    for (auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = Get<T>()) return t;
    for (auto& ch : children_)
        if (T* t = ch->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->Get<T>()) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (auto& ch : children_) ch->GetAllInChildren<T>(out, includeInactive);
}

template <class T, class... Args>
T* SceneObject::Add(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace rf
