// Placement: the scene's placement carried into Bullet before each step, and the dynamic
// bodies' results written back to their objects after it.
//
// Each step starts by applying structural changes (bodies and colliders added, removed,
// re-parented, switched) and the move requests of kinematic and held bodies (they place
// their objects). Then a carrier's frame and a collider's place in it are read
// again from the scene when the sum of the localRevision counters on the way up has changed
// (hasChanged is the game's flag and is left alone). A dynamic body whose object the game
// moved is teleported there; one with a move request is driven to its target in this step.
#include <algorithm>
#include <cmath>

#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

void BulletPhysics::PlaceBodyFromObject(Carrier& k) {
    Fly(k);  // its velocity of now is kept
    SceneObject* o = k.frame();
    Quat r = o->rotation();
    btTransform t = ToBt(r, o->position() + r * k.com);
    k.rigid->setCenterOfMassTransform(t);
    if (k.rigid->getBroadphaseHandle()) world_->updateSingleAabb(k.rigid.get());
    k.freeRot = t.getRotation();
    k.freePos = t.getOrigin();
    k.frameRev = ChainRevision(o, nullptr);
    k.frameKnown = true;
    k.frameScale = o->lossyScale();
    PlaceParts(k);
}

void BulletPhysics::PlaceParts(Carrier& k) {
    btTransform t = k.Transform();
    for (Part* p : {&k.solid, &k.trigger}) {
        if (!p->owned) continue;
        p->object->setWorldTransform(t);
        if (p->inWorld) world_->updateSingleAabb(p->object);
    }
}

// Move requests of kinematic and held bodies place their objects; the placement pass then
// carries them into the world.
// Placed in the order of bodies_, so that nested objects are placed in an order that depends
// only on the scene.
void BulletPhysics::PlaceMovedObjects() {
    if (moveRequests_.empty()) return;
    std::sort(moveRequests_.begin(), moveRequests_.end(),
              [](const BodyRec* x, const BodyRec* y) { return x->index < y->index; });
    for (BodyRec* r : moveRequests_) {
        r->moveListed = false;
        RigidBody* b = r->body;
        if (!b->hasMoveRequest) continue;
        Carrier* k = r->carrier.get();
        if (k && k->kind == Carrier::Kind::Dynamic) {
            drives_.push_back(r);  // driven by DriveMovedBodies
            continue;
        }
        b->hasMoveRequest = false;
        b->sceneObject()->SetPosition(b->moveTarget);
    }
    moveRequests_.clear();
}

// A dynamic body with a move request is driven at the speed that reaches the target in this
// step, so solids on the way stop it; its own velocity comes back after the step.
void BulletPhysics::DriveMovedBodies(float dt) {
    for (BodyRec* r : drives_) {
        Carrier* k = r->carrier.get();
        RigidBody* b = r->body;
        if (!k || k->kind != Carrier::Kind::Dynamic || !b->hasMoveRequest) continue;
        b->hasMoveRequest = false;
        Fly(*k);
        btRigidBody* rb = k->rigid.get();
        btTransform now = k->Transform();
        Quat rot = FromBt(now.getRotation());
        btVector3 target = ToBt(b->moveTarget + rot * k->com);
        btVector3 v = (target - now.getOrigin()) / dt * rb->getLinearFactor();
        if (!k->moving) k->keptVelocity = rb->getLinearVelocity();
        k->moving = true;
        k->userMove = true;
        rb->setLinearVelocity(v);
        rb->setGravity(btVector3(0, 0, 0));
    }
    drives_.clear();
}

void BulletPhysics::FollowScene() {
    for (Carrier* k : anchors_) {
        SceneObject* f = k->frame();
        uint32_t rev = ChainRevision(f, nullptr);
        k->scaleChanged = false;
        if (k->frameKnown && rev == k->frameRev) continue;
        Vec3 scale = f->lossyScale();
        k->scaleChanged = !k->frameKnown || Differs(scale, k->frameScale);
        k->frameScale = scale;
        k->frameRev = rev;
        k->frameKnown = true;
        PlaceParts(*k);
    }
    const SceneObject* lastParent = nullptr;
    uint32_t lastChain = 0;
    for (Carrier* k : dynamics_) {
        k->scaleChanged = false;
        if (k->kept) {
            SceneObject* parent = k->keptParent;
            if (parent && parent != lastParent) {
                lastParent = parent;
                lastChain = ChainRevision(parent, nullptr);
            }
            uint32_t chain = parent ? lastChain : 0;
            bool still = chain == k->parentChain;
            k->parentChain = chain;
            if (still && !k->looked) continue;  // nothing can have moved its object
            k->looked = false;
        }
        SceneObject* f = k->frame();
        uint32_t rev = ChainRevision(f, nullptr);
        if (k->frameKnown && rev == k->frameRev) continue;
        Vec3 scale = f->lossyScale();
        k->scaleChanged = !k->frameKnown || Differs(scale, k->frameScale);
        PlaceBodyFromObject(*k);  // the game moved the object: the body goes with it
    }
    std::vector<ColliderRec*> moved;
    auto scan = [&moved](Carrier& k) {
        SceneObject* f = k.frame();
        if (f) {
            uint32_t below = f->treeRevision() - f->localRevision();
            if (k.belowKnown && below == k.belowRev && !k.scaleChanged) return;
            k.belowRev = below;
            k.belowKnown = true;
        }
        for (Part* p : {&k.solid, &k.trigger})
            for (ColliderRec* m : p->members)
                if (k.scaleChanged || ChainRevision(m->collider->sceneObject(), f) != m->chainRev)
                    moved.push_back(m);
    };
    scan(*static_);
    for (Carrier* k : anchors_) scan(*k);
    for (Carrier* k : dynamics_)
        if (!k->free) scan(*k);  // a free body has no collider
    for (ColliderRec* m : moved)
        if (m->carrier) PlaceMember(*m);
}

// A free body touches nothing, so Bullet would only integrate it: gravity (with the linear
// factor) into the velocity, then the position along the new velocity and the rotation by
// the exponential map of the angular velocity, whose angle Bullet caps at a quarter of pi a
// step (ANGULAR_MOTION_THRESHOLD, as in btTransformUtil::integrateTransform). A body whose
// colliders were switched off thus flies on as it did inside the world. The capped case,
// every spinning piece of debris, needs no sine or cosine: they are the same every step.
struct BulletPhysics::FreeFlight {
    static constexpr float kMaxTurn = 0.5f * SIMD_HALF_PI;
    float dt, capRate, capSin, capCos;

    explicit FreeFlight(float step)
        : dt(step),
          capRate(kMaxTurn / step),
          capSin(std::sin(0.5f * capRate * step) / capRate),
          capCos(std::cos(capRate * step * 0.5f)) {}

    void Move(Carrier& k) const {
        btRigidBody* rb = k.rigid.get();
        btVector3 v = rb->getLinearVelocity() + rb->getGravity() * rb->getLinearFactor() * dt;
        rb->setLinearVelocity(v);
        k.freePos += v * dt;
        const btVector3& w = rb->getAngularVelocity();
        float angle2 = w.length2();
        btQuaternion turn;
        if (angle2 * dt * dt > kMaxTurn * kMaxTurn) {
            btVector3 axis = w * capSin;
            turn.setValue(axis.x(), axis.y(), axis.z(), capCos);
        } else {
            float angle = angle2 > SIMD_EPSILON ? std::sqrt(angle2) : 0.0f;
            btVector3 axis = angle < 0.001f
                                 ? w * (0.5f * dt - dt * dt * dt * 0.020833333333f * angle * angle)
                                 : w * (std::sin(0.5f * angle * dt) / angle);
            turn.setValue(axis.x(), axis.y(), axis.z(), std::cos(angle * dt * 0.5f));
        }
        btQuaternion r = turn * k.freeRot;
        btScalar len2 = r.length2();
        if (len2 > SIMD_EPSILON * SIMD_EPSILON) r /= std::sqrt(len2);
        k.freeRot = r;
    }
};

namespace {

// What follows Bullet's step for a dynamic body's velocities: drag, as v / (1 + drag dt) (as
// Bullet divides a vector: by its inverse, keptSpeed), and the angular drag (keptSpin), then
// the frozen axes and the cap of the spin.
void Damp(btRigidBody& rb, float drag, float keptSpeed, float angularDrag, float keptSpin,
          int constraints) {
    if (drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * keptSpeed);
    btVector3 w = rb.getAngularVelocity();
    if (angularDrag > 0) w *= keptSpin;
    if ((constraints & kFreezeRotation) || w.length2() > kMaxAngularVelocity * kMaxAngularVelocity)
        w = ToBt(FreezeAngular(FromBt(w), constraints));
    rb.setAngularVelocity(w);
}

}  // namespace

// A kept body's steps flown at last, each as FinishStep flies a free body's step.
void BulletPhysics::Fly(Carrier& k) {
    if (k.owedSteps == 0) return;
    const FreeFlight flight(k.owedDt);
    const float keptSpeed = 1 / (1 + k.owedDrag * k.owedDt);
    const float keptSpin = 1 / (1 + k.owedAngularDrag * k.owedDt);
    for (int i = 0; i < k.owedSteps; ++i) {
        flight.Move(k);
        Damp(*k.rigid, k.owedDrag, keptSpeed, k.owedAngularDrag, keptSpin, k.owedConstraints);
    }
    k.owedSteps = 0;
    k.owed = true;
}

void BulletPhysics::FinishStep(float dt) {
    // Results are written in the parent's frame. The debris of a ring shares one parent, whose
    // frame is worked out once (parents are written before their children, so a frame read
    // here is final); often it is the world's own. Debris shares its drags too.
    const SceneObject* lastParent = nullptr;
    bool parentIsWorld = true;
    Mat4 parentInverse;
    Quat parentTurn;
    const FreeFlight flight(dt);
    float lastDrag = -1, keptSpeed = 1;
    float lastAngularDrag = -1, keptSpin = 1;
    auto parentFrame = [&](SceneObject* parent) {
        if (parent == lastParent) return;
        lastParent = parent;
        parentIsWorld = !parent || IsIdentity(parent->localToWorld());
        if (!parentIsWorld) {
            parentInverse = parent->worldToLocal();
            parentTurn = Conjugate(parent->rotation());
        }
    };
    for (Carrier* k : dynamics_) {
        btRigidBody* rb = k->rigid.get();
        RigidBody* b = k->body->body;
        // Given a child while it did not ask its keeper: its placement is written from now on.
        if (k->kept && !k->asking && k->frame()->childCount() > 0) Unkeep(*k);
        bool flown = k->kept && !k->moving;  // this step by Fly, now or later
        if (flown) {
            // Its flight is owed until someone looks (Fly); steps under other settings than
            // those owed are flown first. A kept body's parent is known without reading its
            // object (which is the point).
            if (k->owedSteps > 0 &&
                (dt != k->owedDt || b->drag != k->owedDrag ||
                 b->angularDrag != k->owedAngularDrag || b->constraints != k->owedConstraints))
                Fly(*k);
            if (k->owedSteps == 0) {
                k->owedDt = dt;
                k->owedDrag = b->drag;
                k->owedAngularDrag = b->angularDrag;
                k->owedConstraints = b->constraints;
            }
            ++k->owedSteps;
            if (!k->asking) {
                k->asking = true;
                k->frame()->SetPlacementKeeper(&k->keeper);
            }
            parentFrame(k->keptParent);
            if (parentIsWorld) continue;
            Fly(*k);  // written now, in the parent's frame of this step
        } else {
            Fly(*k);  // a kept body driven by a move request
            if (k->free) flight.Move(*k);
        }
        if (k->moving) {
            btVector3 v = k->keptVelocity * rb->getLinearFactor();
            // Stopped on a solid: the velocity into it is gone. Frozen axes cannot push back,
            // so the normal is taken within the free ones.
            btVector3 n = k->clampNormal * rb->getLinearFactor();
            if (k->clamped && !k->userMove && n.length2() > 1e-12f)
                v -= std::min(0.0f, v.dot(n)) / n.length2() * n;
            rb->setLinearVelocity(v);
            rb->setGravity(b->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
            k->moving = k->userMove = k->clamped = false;
        }
        if (!flown) {
            // Debris shares its drags: worked out once.
            if (b->drag != lastDrag) {
                lastDrag = b->drag;
                keptSpeed = 1 / (1 + lastDrag * dt);
            }
            if (b->angularDrag != lastAngularDrag) {
                lastAngularDrag = b->angularDrag;
                keptSpin = 1 / (1 + lastAngularDrag * dt);
            }
            Damp(*rb, b->drag, keptSpeed, b->angularDrag, keptSpin, b->constraints);
        }

        Quat q;
        Vec3 p;
        if (k->free) {  // the centre of mass of a body without colliders is its origin
            q = FromBt(k->freeRot);
            p = FromBt(k->freePos);
        } else {
            const btTransform& t = rb->getWorldTransform();
            q = NormalizeQ(FromBt(t.getRotation()));
            p = FromBt(t.getOrigin()) - q * k->com;
        }
        parentFrame(k->kept ? k->keptParent : k->frame()->parent());
        Vec3 local = parentIsWorld ? p : parentInverse.MultiplyPoint3x4(p);
        Quat turn = parentIsWorld ? q : NormalizeQ(parentTurn * q);
        WriteBack(*k, local, turn);
        k->owed = false;
        if (!k->free) PlaceParts(*k);
        // Its ancestors, if they move, are dynamic bodies written before it.
        k->frameRev = ChainRevision(k->frame(), nullptr);
    }
}

void BulletPhysics::WriteBack(Carrier& k, Vec3 local, Quat turn) {
    SceneObject* o = k.frame();
    RigidBody* b = k.body->body;
    bool turned =
        (b->constraints & kFreezeRotation) != kFreezeRotation && !(turn == o->localRotation());
    bool moved = !(local == o->localPosition());
    if (turned && moved)
        o->SetLocalPlacement(local, turn);
    else if (turned)
        o->SetLocalRotation(turn);
    else if (moved)
        o->SetLocalPosition(local);
}

// ---------------------------------------------------------------- kept placements

// Kept while the body is free (no collider: nothing but its object's placement shows where it
// is) and its object has no children. Its parent is read here, when the body changes; a
// re-parenting changes the body.
void BulletPhysics::UpdateKept(Carrier& k) {
    SceneObject* o = k.frame();
    bool want = k.free && o->childCount() == 0;
    if (k.kept && (!want || o->parent() != k.keptParent)) Unkeep(k);
    if (!want || k.kept) return;
    k.kept = true;
    k.owed = k.looked = false;
    k.keptParent = o->parent();
    k.parentChain = k.keptParent ? ChainRevision(k.keptParent, nullptr) : 0;
    k.keeper.carrier = &k;
    k.asking = true;
    o->SetPlacementKeeper(&k.keeper);
}

// Lets the object go, with what is owed written to it, unless write is false (the object is
// being destroyed: nothing will read it).
void BulletPhysics::Unkeep(Carrier& k, bool write) {
    if (!k.kept) return;
    if (k.asking) k.frame()->SetPlacementKeeper(nullptr);
    k.asking = false;
    if (write) {
        SettleKept(k);  // now without a keeper to ask
    } else {
        k.owedSteps = 0;
        k.owed = false;
    }
    k.kept = false;
}

// The flight and the write FinishStep left out: the free body's placement of its last step, in
// the world's frame (its parent's then), as FinishStep would have written it.
void BulletPhysics::SettleKept(Carrier& k) {
    k.looked = true;
    Fly(k);
    SceneObject& o = *k.frame();
    if (k.asking) {  // all is written now: the object need not ask again before the next step
        k.asking = false;
        o.SetPlacementKeeper(nullptr);
    }
    if (!k.owed) return;
    k.owed = false;
    uint32_t before = o.localRevision();
    WriteBack(k, FromBt(k.freePos), FromBt(k.freeRot));
    k.frameRev += o.localRevision() - before;  // its own write, not the game's
}

void BulletPhysics::Carrier::Keeper::Settle(SceneObject&) {
    if (carrier->kept) carrier->body->server->SettleKept(*carrier);
}

void BulletPhysics::Carrier::Keeper::Released(SceneObject&) {
    carrier->kept = carrier->asking = false;
}

}  // namespace rf
