// Colliders: their registration, the carrier and part (solid or trigger) that holds each,
// and their place as children of the parts' compound shapes.
#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

void BulletPhysics::AddCollider(Collider* c) {
    // A collider that already has a record is left as it is, so adding it twice is harmless.
    if (!c || Rec(c)) return;
    auto r = std::make_unique<ColliderRec>();
    r->server = this;
    r->collider = c;
    r->life = c->LifeToken();
    // The slot is kept in the record so that RemoveCollider needs no search; whatever moves a
    // record must update it.
    r->index = colliders_.size();
    c->handle.p = r.get();
    ColliderRec* raw = r.get();
    colliders_.push_back(std::move(r));
    // No shape is made yet: the record is only queued, and PlaceMember builds the shape once the
    // collider is resolved.
    MarkCollider(*raw);
}

void BulletPhysics::RemoveCollider(Collider* c) {
    ColliderRec* r = Rec(c);
    if (!r) return;
    // The shape must leave the compound, which holds only a plain pointer to it, before the pool
    // takes or frees it.
    if (r->carrier) RemoveMember(*r);
    // The dirty list holds plain pointers too, and the record is destroyed below.
    if (r->dirty) std::erase(dirtyColliders_, r);
    hullShapes_.Give(std::move(r->built));
    contacts_.Forget(c);
    c->handle.p = nullptr;
    size_t i = r->index;
    // The last record fills the gap: with 5 records and i = 1, record 4 moves to slot 1 and takes
    // index 1. For the last record the swap changes nothing.
    std::swap(colliders_[i], colliders_.back());
    colliders_[i]->index = i;
    colliders_.pop_back();
}

void BulletPhysics::ColliderChanged(Collider* c) {
    if (ColliderRec* r = Rec(c)) {
        // Forces a new shape; without it PlaceMember would rebuild only on a change of scale.
        r->shapeDirty = true;
        MarkCollider(*r);
    }
}

void BulletPhysics::MarkSubtree(SceneObject* root) {
    if (!root) return;
    ForEachInTree<Collider>(root, [this](Collider* c) {
        if (ColliderRec* r = Rec(c)) MarkCollider(*r);
    });
}

void BulletPhysics::MarkCollider(ColliderRec& c) {
    if (c.dirty) return;
    c.dirty = true;
    dirtyColliders_.push_back(&c);
}

// The first walk finds the nearest registered body at or above the collider and returns its
// carrier if it has one. A held body has none, so the second walk looks above it: under a
// kinematic body the collider rides on that body's carrier, under a dynamic one it ends in
// static_. Held bodies met on the second walk are passed over.
BulletPhysics::Carrier* BulletPhysics::CarrierFor(const Collider* c) const {
    auto bodyOn = [this](const SceneObject* o) -> BodyRec* {
        for (size_t i = 0; i < o->componentCount(); ++i)
            if (auto* b = ComponentCast<RigidBody>(o->component(i)))
                if (BodyRec* r = Rec(b)) return r;
        return nullptr;
    };
    const SceneObject* o = c->sceneObject();
    for (; o; o = o->parent())
        if (BodyRec* r = bodyOn(o)) {
            if (r->carrier) return r->carrier.get();
            o = o->parent();  // a held body: it rides on the nearest kinematic body above
            break;
        }
    for (; o; o = o->parent())
        if (BodyRec* r = bodyOn(o); r && r->carrier) {
            if (r->carrier->kind == Carrier::Kind::Anchor) return r->carrier.get();
            break;  // under a dynamic body: follows the scene as a static collider
        }
    return static_.get();
}

void BulletPhysics::ResolveCollider(ColliderRec& c) {
    Carrier* k = CarrierFor(c.collider);
    bool trigger = c.collider->isTrigger;
    // Must run before c.trigger is overwritten, because RemoveMember uses the old value to find
    // the part that holds the collider.
    if (c.carrier && (c.carrier != k || c.trigger != trigger || c.shapeDirty)) RemoveMember(c);
    c.trigger = trigger;
    if (c.shapeDirty) hullShapes_.Give(std::exchange(c.built, {}));
    c.shapeDirty = false;
    if (!c.carrier) c.carrier = k;  // PlaceMember adds it
    PlaceMember(c);
}

btTransform BulletPhysics::ChildTransform(const ColliderRec& c) const {
    // A dynamic body's Bullet frame has its origin at the centre of mass, not at the object's
    // origin: with com (0, 1, 0), a collider at (0, 3, 0) becomes a child at (0, 2, 0).
    Vec3 p = c.localPos;
    if (c.carrier->kind == Carrier::Kind::Dynamic) p = p - c.carrier->com;
    return ToBt(c.localRot, p);
}

void BulletPhysics::AddMember(Carrier& k, ColliderRec& c) {
    Part& p = c.trigger ? k.trigger : k.solid;
    if (!p.compound) p.compound = std::make_unique<TreeCompound>();
    // A part that has no object yet gets a static one of its own; one that is set already, such as
    // a dynamic carrier's rigid body, is kept.
    if (!p.object) {
        p.owned = std::make_unique<btCollisionObject>();
        p.object = p.owned.get();
        p.object->setCollisionShape(p.compound.get());
        p.object->setUserPointer(&k);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        p.object->setCollisionFlags(flags);
    }
    c.carrier = &k;
    // Member i of the list is child i of the compound, so the index is taken before the push and
    // both lists grow together.
    c.child = static_cast<int>(p.members.size());
    p.members.push_back(&c);
    // Leads from the shape back to its record; RemoveMember relies on it to restore the member
    // order.
    c.built.shape->setUserPointer(&c);
    c.built.shape->setUserIndex(kColliderShapeTag);
    p.compound->addChildShape(ChildTransform(c), c.built.shape.get());
    p.aabbDirty = true;
    k.massDirty = true;
    Touch(k);
}

void BulletPhysics::RemoveMember(ColliderRec& c) {
    Carrier& k = *c.carrier;
    Part& p = c.trigger ? k.trigger : k.solid;
    // A record can have a carrier without being in its compound yet, when ResolveCollider has just
    // assigned it; then only the carrier is cleared.
    if (c.child >= 0) {
        int i = c.child;
        p.compound->removeChildShapeByIndex(i);
        // Bullet moves its last child into the freed slot; the member list does the same.
        p.members[i] = p.members.back();
        p.members[i]->child = i;
        p.members.pop_back();
        bool same = i >= static_cast<int>(p.members.size()) ||
                    p.compound->getChildShape(i) == p.members[i]->built.shape.get();
        // If the compound ordered its children differently, the member list is rebuilt from the
        // compound's own order.
        if (!same) {
            for (int j = 0; j < p.compound->getNumChildShapes(); ++j) {
                auto* m = static_cast<ColliderRec*>(p.compound->getChildShape(j)->getUserPointer());
                p.members[j] = m;
                m->child = j;
            }
        }
        p.aabbDirty = true;
        k.massDirty = true;
        Touch(k);
    }
    c.carrier = nullptr;
    c.child = -1;
}

void BulletPhysics::PlaceMember(ColliderRec& c) {
    Carrier& k = *c.carrier;
    const SceneObject* o = c.collider->sceneObject();
    SceneObject* f = k.frame();
    Vec3 scale = o->lossyScale();
    Vec3 centre = o->TransformPoint(c.collider->center);
    Quat rot = o->rotation();
    // The placement is stored relative to the carrier's frame, so it stays valid while the frame
    // moves: an unrotated frame at x = 10 and a centre at x = 12 give 2. Without a frame, world
    // values are used.
    if (f) {
        Quat inv = Conjugate(f->rotation());
        c.localRot = NormalizeQ(inv * rot);
        c.localPos = inv * (centre - f->position());
    } else {
        c.localRot = rot;
        c.localPos = centre;
    }
    // FollowScene compares this with the current sum and places the member again when they differ.
    c.chainRev = ChainRevision(o, f);
    bool member = c.child >= 0;
    if (!c.built.shape || Differs(scale, c.scale)) {
        // Only a shape already in a compound is resized in place; boxes refuse and are made again
        // below.
        bool resized = member && RescaleColliderShape(*c.collider, c.built, scale);
        c.scale = scale;
        c.planesKnown = false;
        if (!resized) {
            if (member) RemoveMember(c);
            c.carrier = &k;
            hullShapes_.Give(std::exchange(c.built, {}));
            c.built = hullShapes_.Take(*c.collider, scale);
            if (!c.built.shape) c.built = MakeColliderShape(*c.collider, scale);
            if (!c.built.shape)
                Log::Warning("physics: collider on " + o->Path() +
                             " has no usable shape; it is ignored");
            member = false;
        }
    }
    // Without a carrier the collider is in no part, so FollowScene does not see it; it is tried
    // again when it is next resolved.
    if (!c.built.shape) {
        c.carrier = nullptr;
        return;
    }
    if (!member) {
        AddMember(k, c);
        return;
    }
    Part& p = c.trigger ? k.trigger : k.solid;
    // The false puts off the compound's bounds, so many moved members cost one recalculation in
    // FinishParts.
    p.compound->updateChildTransform(c.child, ChildTransform(c), false);
    p.aabbDirty = true;
    if (k.kind == Carrier::Kind::Dynamic) k.massDirty = true;
    Touch(k);
}

void BulletPhysics::FinishParts() {
    std::vector<Carrier*> list = std::move(touched_);
    touched_.clear();
    for (Carrier* k : list) {
        k->touched = false;
        // Comes before the loop because it settles the trigger part too, leaving its flags up to
        // date for the checks below.
        if (k->kind == Carrier::Kind::Dynamic && k->massDirty) RefreshDynamic(*k);
        for (Part* p : {&k->solid, &k->trigger}) {
            if (p->object && p->object == k->rigid.get()) continue;  // handled by RefreshDynamic
            bool want = !p->members.empty();
            if (want && p->aabbDirty) p->compound->recalculateLocalAabb();
            p->aabbDirty = false;
            if (want && !p->inWorld) {
                // Set before the object is added, since Bullet computes its broadphase bounds from
                // this transform.
                p->object->setWorldTransform(k->Transform());
                bool trigger = p == &k->trigger;
                // Bullet's default filter needs both sides to accept each other, so the zero mask
                // keeps triggers out of the solver's pairs, and fixed parts pair only with dynamic
                // bodies.
                world_->addCollisionObject(p->object, trigger ? kGroupTrigger : kGroupFixed,
                                           trigger ? 0 : kGroupDynamic);
                p->inWorld = true;
            } else if (!want && p->inWorld) {
                world_->removeCollisionObject(p->object);
                p->inWorld = false;
            } else if (p->inWorld) {
                world_->updateSingleAabb(p->object);
            }
        }
    }
}

void BulletPhysics::RefreshDynamic(Carrier& k) {
    Fly(k);  // under the settings it had
    k.massDirty = false;
    bool hasSolid = !k.solid.members.empty();
    // Centre of mass: the volume-weighted centre of the solid colliders (of the triggers
    // when there is no solid one), so a hit through a collider's centre does not spin the
    // body even when the collider sits away from the object's origin.
    std::vector<ColliderRec*>& src = hasSolid ? k.solid.members : k.trigger.members;
    Vec3 com;
    float weight = 0;
    for (ColliderRec* m : src) {
        // The floor keeps the total weight above zero for flat or empty volumes. Volumes 1 at x =
        // 0 and 3 at x = 4 give a centre at x = 3.
        float w = std::max(ColliderVolume(*m->collider, m->built, m->scale), 1e-9f);
        com += m->localPos * w;
        weight += w;
    }
    k.com = weight > 0 ? com / weight : Vec3{};
    // Each child's transform has com subtracted, so a new com means rewriting them all, triggers
    // included.
    for (Part* p : {&k.solid, &k.trigger})
        for (ColliderRec* m : p->members) {
            p->compound->updateChildTransform(m->child, ChildTransform(*m), false);
            p->aabbDirty = true;
        }
    if (hasSolid) {
        k.solid.compound->recalculateLocalAabb();
        k.solid.aabbDirty = false;
    }
    btCollisionShape* want =
        hasSolid ? static_cast<btCollisionShape*>(k.solid.compound.get()) : &k.empty;
    int mask = hasSolid ? (kGroupDynamic | kGroupFixed) : 0;
    bool free = !hasSolid && k.trigger.members.empty();
    btBroadphaseProxy* proxy = k.rigid->getBroadphaseHandle();
    // Bullet takes the filter mask when a body is added, so a change of mask or shape goes through
    // removal and adding again. The inWorld test comes first because the proxy is null outside the
    // world.
    if (k.solid.inWorld &&
        (free || k.rigid->getCollisionShape() != want || proxy->m_collisionFilterMask != mask)) {
        world_->removeRigidBody(k.rigid.get());
        k.solid.inWorld = false;
    }
    k.rigid->setCollisionShape(want);
    if (!free && !k.solid.inWorld) {
        world_->addRigidBody(k.rigid.get(), kGroupDynamic, mask);
        k.solid.inWorld = true;
    }
    k.free = free;
    // Needs k.free set. It may write an owed flight to the object, so it must precede
    // PlaceBodyFromObject, which reads the object's placement and uses the new com.
    UpdateKept(k);
    UpdateBodyProps(k);
    PlaceBodyFromObject(k);
    Part& t = k.trigger;
    bool wantTrigger = !t.members.empty();
    if (wantTrigger && t.aabbDirty) t.compound->recalculateLocalAabb();
    t.aabbDirty = false;
    if (wantTrigger && !t.inWorld) {
        t.object->setWorldTransform(k.rigid->getWorldTransform());
        world_->addCollisionObject(t.object, kGroupTrigger, 0);
        t.inWorld = true;
    } else if (!wantTrigger && t.inWorld) {
        world_->removeCollisionObject(t.object);
        t.inWorld = false;
    } else if (t.inWorld) {
        world_->updateSingleAabb(t.object);
    }
}

}  // namespace rf
