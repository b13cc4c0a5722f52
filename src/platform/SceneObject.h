// SceneObject: a node of the scene graph, with its placement, its children and its
// components; made, copied and destroyed by its Scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Object.h"
#include "platform/Component.h"
#include "platform/ComponentOf.h"

namespace rf {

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

// ---- members of Component that read its object, inline: the frame loop asks them of
// every component

inline Scene* Component::scene() const {
    return owner_ ? owner_->scene_ : nullptr;
}

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !owner_->template_ && owner_->activeInHierarchy_ && !IsDestroyed();
}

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
