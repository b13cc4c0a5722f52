/*
 * Keeps an object's local placement, its cached world placement and its effective active state in
 * step with the scene tree. The local setters mark the subtree dirty, and the next world read
 * recomputes what it needs, parents first. World setters convert into the parent's space and go
 * through the local ones. Reparenting, activation and component changes call into the Scene, which
 * wakes components and keeps its own lists of them.
 */
#include "platform/SceneObject.h"

#include "platform/Physics.h"
#include "platform/Scene.h"

namespace rf {

SceneObject::SceneObject(Scene* scene, std::string n, bool isTemplate)
    : name(std::move(n)), scene_(scene), template_(isTemplate) {}

SceneObject::~SceneObject() = default;

void SceneObject::MarkWorldDirty() {
    // Both flags are tested because a world read clears only worldDirty_. UpdateWorld refreshes
    // parents before children, so a read never leaves a clean object below a dirty one.
    if (worldDirty_ && hasChanged) return;  // the subtree is already marked
    worldDirty_ = true;
    hasChanged = true;
    for (auto& c : children_) c->MarkWorldDirty();
}

void SceneObject::CountPlacementChange() {
    ++localRevision_;
    // Ancestors count too, so moving a grandchild raises treeRevision_ up to the root but
    // localRevision_ only on itself.
    for (SceneObject* o = this; o; o = o->parent_) ++o->treeRevision_;
}

void SceneObject::AskKeeper() const {
    keeper_->Settle(*const_cast<SceneObject*>(this));
}

void SceneObject::UpdateWorld() const {
    // Settling precedes the dirty test so that this same read sees whatever it changes.
    Settle();
    if (!worldDirty_) return;
    Mat4 local = Mat4::TRS(localPos_, localRot_, localScale_);
    if (parent_) {
        // Must come first: it also refreshes the parent's worldRot_ and worldScale_, read directly
        // below.
        const Mat4& pw = parent_->localToWorld();
        world_ = pw * local;
        worldRot_ = NormalizeQ(parent_->worldRot_ * localRot_);
        worldScale_ = Scale(parent_->worldScale_, localScale_);
    } else {
        world_ = local;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

const Mat4& SceneObject::localToWorld() const {
    UpdateWorld();
    return world_;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    Settle();
    localPos_ = p;
    CountPlacementChange();
    MarkWorldDirty();
}

void SceneObject::SetLocalRotation(Quat r) {
    Settle();
    localRot_ = NormalizeQ(r);
    CountPlacementChange();
    MarkWorldDirty();
}

// Sets both with one revision count and one walk of the subtree.
void SceneObject::SetLocalPlacement(Vec3 p, Quat r) {
    Settle();
    localPos_ = p;
    localRot_ = NormalizeQ(r);
    CountPlacementChange();
    MarkWorldDirty();
}

void SceneObject::SetLocalScale(Vec3 s) {
    Settle();
    localScale_ = s;
    CountPlacementChange();
    MarkWorldDirty();
}

Vec3 SceneObject::position() const {
    UpdateWorld();
    return {world_.m[3][0], world_.m[3][1], world_.m[3][2]};
}

Quat SceneObject::rotation() const {
    UpdateWorld();
    return worldRot_;
}

Vec3 SceneObject::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->worldToLocal().MultiplyPoint3x4(p) : p);
}

void SceneObject::SetRotation(Quat r) {
    // The conjugate is the inverse only for a unit quaternion, hence the normalizing wherever
    // rotations are stored.
    SetLocalRotation(parent_ ? Conjugate(parent_->rotation()) * r : r);
}

void SceneObject::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = AngleAxis(degrees * kDeg2Rad, axis);
    Vec3 p = position();
    // Turns the offset from the pivot: with the pivot at x = 1, an object at x = 3 and 180 degrees
    // about y, the offset 2 becomes -2 and the object lands at x = -1.
    SetPosition(point + q * (p - point));
    SetRotation(q * rotation());
}

void SceneObject::Rotate(Vec3 axis, float degrees) {
    SetLocalRotation(localRotation() * AngleAxis(degrees * kDeg2Rad, axis));
}

void SceneObject::SetParent(SceneObject* p, bool keepWorld) {
    // Moving under itself or a descendant would close a cycle in the tree.
    if (p == parent_ || p == this || (p && p->IsDescendantOf(this))) return;
    // World values are read before Detach, while the old parent still defines them.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    std::unique_ptr<SceneObject> self = scene_->Detach(this);
    scene_->Adopt(p, std::move(self));
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3::one();
        // A world scale of 6 under a parent scale of 2 gives 3; under 0 it stays 6, avoiding a
        // division by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    // Without keepWorld no setter has run, yet the new parent changes the world placement.
    MarkWorldDirty();
    RefreshActive(p ? p->activeInHierarchy_ : true);
    if (!template_ && scene_->physics_) scene_->physics_->OnReparent(this);
}

SceneObject* SceneObject::FindChild(const std::string& childName) const {
    for (auto& c : children_)
        if (c->name == childName && !c->IsDestroyed()) return c.get();
    return nullptr;
}

SceneObject* SceneObject::FindPath(const std::string& path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "A//B" finds the same as "A/B" and an empty path returns
        // this object.
        if (!part.empty()) cur = cur->FindChild(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::string SceneObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    // Follows RefreshActive, so the hierarchy flags are already up to date.
    if (!on && !template_) scene_->DropInactiveWaits();
}

// Recomputes the cached hierarchy flag below a change and runs enable/disable/wake hooks.
void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool was = activeInHierarchy_;
    activeInHierarchy_ = now;
    // Here only the flag is updated and this object's hooks are skipped; children decide for
    // themselves.
    if (template_ || wakeDeferred_ || destroyPending_) {
        for (auto& c : children_) c->RefreshActive(now);
        return;
    }
    if (now && !was) {
        // Indexed because a hook may add components and reallocate the vector.
        for (size_t i = 0; i < components_.size(); ++i) scene_->WakeComponent(components_[i].get());
    } else if (!now && was) {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->enableCalled_) {
                // Cleared before the call, so a nested deactivation cannot run OnDisable twice.
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // Template components are neither registered nor woken. Otherwise owner_ is set and the
    // component listed before any wake hook runs.
    if (!template_) {
        scene_->Register(raw);
        if (!wakeDeferred_ && scene_->deferWake_ == 0) scene_->WakeComponent(raw);
    }
    return raw;
}

void SceneObject::RemoveComponent(Component* c) {
    scene_->DestroyComponent(c);
}

}  // namespace rf
