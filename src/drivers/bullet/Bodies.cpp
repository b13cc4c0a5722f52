// Bodies: their registration, the mode each is in (dynamic, kinematic, held), the carrier
// made for it, its mass properties, and reads and writes of its velocities.
#include <algorithm>
#include <utility>

#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

void BulletPhysics::AddBody(RigidBody* b) {
    if (!b || Rec(b)) return;
    auto r = std::make_unique<BodyRec>();
    r->server = this;
    r->body = b;
    r->life = b->LifeToken();
    r->index = bodies_.size();
    // Rec finds a record through this handle, so it must be set before MoveRequested below, which
    // would otherwise find no record and return.
    b->handle.p = r.get();
    BodyRec* raw = r.get();
    bodies_.push_back(std::move(r));
    MarkBody(*raw);
    if (b->hasMoveRequest) MoveRequested(b);
    MarkSubtree(b->sceneObject());
}

// Takes the record out of the lists that hold raw pointers to it before freeing it. The carrier
// goes first, because DestroyCarrier still needs the record and its body.
void BulletPhysics::RemoveBody(RigidBody* b) {
    BodyRec* r = Rec(b);
    if (!r) return;
    if (r->carrier) DestroyCarrier(*r);
    if (r->dirty) std::erase(dirtyBodies_, r);
    if (r->moveListed) std::erase(moveRequests_, r);
    std::erase(drives_, r);
    b->handle.p = nullptr;
    size_t i = r->index;
    // The last record moves into the gap and learns its new index, which avoids shifting the
    // others. When the record is itself the last, the swap changes nothing and pop_back frees it.
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
    bodies_.pop_back();
    MarkSubtree(b->sceneObject());
}

void BulletPhysics::MoveRequested(RigidBody* b) {
    BodyRec* r = Rec(b);
    if (!r || r->moveListed) return;
    r->moveListed = true;
    moveRequests_.push_back(r);
}

void BulletPhysics::BodyChanged(RigidBody* b) {
    if (BodyRec* r = Rec(b)) MarkBody(*r);
}

// A new parent can change how deep the bodies below it sit, so each registered one is marked and
// ApplyBody works out its depth again at the next Sync.
void BulletPhysics::OnReparent(SceneObject* obj) {
    if (!obj) return;
    ForEachInTree<RigidBody>(obj, [this](RigidBody* b) {
        if (BodyRec* r = Rec(b)) MarkBody(*r);
    });
    MarkSubtree(obj);
}

void BulletPhysics::MarkBody(BodyRec& r) {
    if (r.dirty) return;
    r.dirty = true;
    dirtyBodies_.push_back(&r);
}

void BulletPhysics::Touch(Carrier& k) {
    if (k.touched) return;
    k.touched = true;
    touched_.push_back(&k);
}

// Brings the Bullet side up to date with the changes marked since the last call. Bodies go before
// colliders, because replacing a carrier in ApplyBody marks the colliders it held, and those are
// then resolved in this same pass. FinishParts comes last, when the touched carriers have their
// members.
void BulletPhysics::Sync() {
    if (!dirtyBodies_.empty()) {
        // The list is moved out and the flag cleared before the work, so a mark made meanwhile
        // goes to the emptied member list instead of the one being walked.
        std::vector<BodyRec*> list = std::move(dirtyBodies_);
        dirtyBodies_.clear();
        for (BodyRec* r : list) {
            r->dirty = false;
            ApplyBody(*r);
        }
    }
    if (!dirtyColliders_.empty()) {
        std::vector<ColliderRec*> list = std::move(dirtyColliders_);
        dirtyColliders_.clear();
        for (ColliderRec* c : list) {
            c->dirty = false;
            ResolveCollider(*c);
        }
    }
    if (depthOrderDirty_) {
        // Carriers of lower depth come first; those of equal depth keep their order, so the result
        // does not vary from one sort to the next.
        std::stable_sort(dynamics_.begin(), dynamics_.end(),
                         [](const Carrier* a, const Carrier* b) { return a->depth < b->depth; });
        depthOrderDirty_ = false;
    }
    if (!touched_.empty()) FinishParts();
}

void BulletPhysics::ApplyBody(BodyRec& r) {
    Mode m = ModeOf(r.body);
    bool changed = false;
    if (r.carrier) {
        bool isDynamic = r.carrier->kind == Carrier::Kind::Dynamic;
        // A carrier cannot change kind, so a body that turns from dynamic to kinematic loses its
        // dynamic carrier here and gets an anchor below. A held body loses its carrier and gets
        // none.
        if (m == Mode::Held || isDynamic != (m == Mode::Dynamic)) {
            DestroyCarrier(r);
            changed = true;
        }
    }
    if (!r.carrier && m != Mode::Held) {
        CreateCarrier(r, m == Mode::Dynamic);
        changed = true;
    }
    if (Carrier* k = r.carrier.get()) {
        int depth = Depth(r.body->sceneObject());
        if (depth != k->depth) depthOrderDirty_ = true;
        k->depth = depth;
        k->frameKnown = false;
        if (k->kind == Carrier::Kind::Dynamic) {
            // The body may have been marked for a new mass, constraint or gravity setting, so its
            // properties are due again even if the carrier stayed.
            k->massDirty = true;
            Touch(*k);
        }
    }
    if (changed) MarkSubtree(r.body->sceneObject());
}

void BulletPhysics::CreateCarrier(BodyRec& r, bool dynamic) {
    auto k = std::make_unique<Carrier>();
    k->serial = ++carriersMade_;
    k->body = &r;
    RigidBody* b = r.body;
    if (dynamic) {
        k->kind = Carrier::Kind::Dynamic;
        // Bullet takes a mass of zero for a static object, so the mass is kept above zero.
        btRigidBody::btRigidBodyConstructionInfo info(std::max(b->mass, 1e-4f), nullptr, &k->empty);
        k->rigid = std::make_unique<btRigidBody>(info);
        k->rigid->setUserPointer(k.get());
        // Without this flag the world would put its own gravity on the body when it is added or
        // when the world's gravity changes, overriding useGravity.
        k->rigid->setFlags(k->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        k->rigid->setActivationState(DISABLE_DEACTIVATION);
        k->solid.object = k->rigid.get();
        SceneObject* o = b->sceneObject();
        k->rigid->setCenterOfMassTransform(ToBt(o->rotation(), o->position()));
        // The stored velocities cover both those set before a carrier existed and those
        // DestroyCarrier saved from an earlier one, so a body keeps its motion across a change of
        // mode.
        k->rigid->setLinearVelocity(ToBt(FreezeLinear(b->velocity_, b->constraints)));
        k->rigid->setAngularVelocity(ToBt(FreezeAngular(b->angularVelocity_, b->constraints)));
        k->free = true;  // until RefreshDynamic finds colliders
        dynamics_.push_back(k.get());
        depthOrderDirty_ = true;
    } else {
        k->kind = Carrier::Kind::Anchor;
        anchors_.push_back(k.get());
    }
    Touch(*k);
    r.carrier = std::move(k);
}

void BulletPhysics::DestroyCarrier(BodyRec& r) {
    Carrier* k = r.carrier.get();
    RigidBody* b = r.body;
    // Debris that is being destroyed need not fly the steps it owes: nothing will see them.
    bool gone = b->sceneObject()->beingDestroyed();
    // Steps still owed are flown before the velocities are read below, so the saved values are
    // current.
    if (!gone) Fly(*k);
    Unkeep(*k, !gone);
    if (k->kind == Carrier::Kind::Dynamic) {
        b->velocity_ = FreezeLinear(FromBt(k->rigid->getLinearVelocity()), b->constraints);
        b->angularVelocity_ = FreezeAngular(FromBt(k->rigid->getAngularVelocity()), b->constraints);
    }
    for (Part* p : {&k->solid, &k->trigger}) {
        // The loop ends only because RemoveMember takes the collider out of members. Marking it
        // afterwards lets Sync find it a new place.
        while (!p->members.empty()) {
            ColliderRec* m = p->members.back();
            RemoveMember(*m);
            MarkCollider(*m);
        }
        if (p->inWorld) world_->removeCollisionObject(p->object);
        p->inWorld = false;
    }
    // These lists hold raw pointers, and the world held the parts' objects, so both must let go
    // before the reset frees the carrier.
    std::erase(anchors_, k);
    std::erase(dynamics_, k);
    std::erase(touched_, k);
    r.carrier.reset();
}

void BulletPhysics::UpdateBodyProps(Carrier& k) {
    RigidBody* b = k.body->body;
    btRigidBody* rb = k.rigid.get();
    float mass = std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    const std::vector<ColliderRec*>& solids = k.solid.members;
    // One solid gives its own shape's inertia and several give the compound's. With none the
    // inertia stays zero, which Bullet takes as an inverse of zero, so torque does not turn the
    // body.
    if (solids.size() == 1)
        solids[0]->built.shape->calculateLocalInertia(mass, inertia);
    else if (solids.size() > 1)
        k.solid.compound->calculateLocalInertia(mass, inertia);
    rb->setMassProps(mass, inertia);
    rb->updateInertiaTensor();
    int c = b->constraints;
    rb->setLinearFactor(Factors(c, kFreezePositionX, kFreezePositionY, kFreezePositionZ));
    rb->setAngularFactor(Factors(c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
    rb->setGravity(b->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    rb->setDamping(0, 0);
    // The factors above limit forces and impulses but leave existing velocity alone, so motion
    // along a newly frozen axis has to be cleared here.
    rb->setLinearVelocity(ToBt(FreezeLinear(FromBt(rb->getLinearVelocity()), c)));
    rb->setAngularVelocity(ToBt(FreezeAngular(FromBt(rb->getAngularVelocity()), c)));
    // The swept sphere must fit inside the body's solid shape: the collider's own radius
    // for a lone sphere at the centre of mass, else half the smallest half-size.
    float swept = 0;
    if (solids.size() == 1 && solids[0]->built.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        Length(solids[0]->localPos - k.com) < 1e-4f) {
        swept = static_cast<btSphereShape*>(solids[0]->built.shape.get())->getRadius();
    } else if (!solids.empty()) {
        btVector3 lo, hi;
        k.solid.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        // Half-sizes of 1, 0.5 and 2 give a swept radius of 0.25. A sphere away from the centre of
        // mass also comes this way.
        swept = 0.5f * std::min({half.x(), half.y(), half.z()});
    }
    k.swept = swept;
}

BulletPhysics::Carrier* BulletPhysics::DynamicCarrier(const RigidBody* b) const {
    BodyRec* r = Rec(b);
    return r && r->carrier && r->carrier->kind == Carrier::Kind::Dynamic ? r->carrier.get()
                                                                         : nullptr;
}

Vec3 BulletPhysics::GetVelocity(const RigidBody* b) const {
    if (Carrier* k = DynamicCarrier(b)) {
        // Flying first makes the answer include the steps the carrier still owes.
        Fly(*k);
        return FromBt(k->rigid->getLinearVelocity());
    }
    return b ? b->velocity_ : Vec3{};
}

void BulletPhysics::SetVelocity(RigidBody* b, Vec3 v) {
    if (!b) return;
    v = FreezeLinear(v, b->constraints);
    // Stored even when a carrier exists; without one, this is the value GetVelocity returns and
    // CreateCarrier starts from.
    b->velocity_ = v;
    if (Carrier* k = DynamicCarrier(b)) {
        // The owed steps belong to the old velocity, so they are flown before the new one replaces
        // it.
        Fly(*k);
        k->rigid->setLinearVelocity(ToBt(v));
        k->keptVelocity = ToBt(v);
    }
}

Vec3 BulletPhysics::GetAngularVelocity(const RigidBody* b) const {
    if (Carrier* k = DynamicCarrier(b)) {
        Fly(*k);
        return FromBt(k->rigid->getAngularVelocity());
    }
    return b ? b->angularVelocity_ : Vec3{};
}

void BulletPhysics::SetAngularVelocity(RigidBody* b, Vec3 w) {
    if (!b) return;
    w = FreezeAngular(w, b->constraints);
    b->angularVelocity_ = w;
    if (Carrier* k = DynamicCarrier(b)) {
        Fly(*k);
        k->rigid->setAngularVelocity(ToBt(w));
    }
}

void BulletPhysics::Teleport(RigidBody* b, Vec3 /*p*/) {
    // Other modes follow their object at the next step; a pending change places it then.
    BodyRec* r = Rec(b);
    Carrier* k = DynamicCarrier(b);
    if (r && !r->dirty && k) PlaceBodyFromObject(*k);
}

}  // namespace rf
