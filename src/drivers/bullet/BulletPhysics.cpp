// The physics server on Bullet.
//
// Layout. Every enabled collider is one child shape of a btCompoundShape, and each compound
// belongs to a "carrier", a frame that moves as one:
//   - a dynamic body: one btRigidBody whose compound holds the body's solid colliders, plus
//     a trigger part (a btCollisionObject without contact response) placed on the body after
//     every step for its trigger colliders;
//   - a kinematic body (the tower core): one static-flagged object for the solid colliders
//     under it and one for the triggers. Colliders of held bodies (every constraint frozen)
//     and of objects without a body below it join these compounds, so spinning the core
//     moves two Bullet objects, not one per segment;
//   - the static carrier, in world space, for colliders with no kinematic body above.
// A dynamic body without any collider (the debris of a smashed ring, whose colliders are
// off) meets nothing: it stays out of Bullet's world, so that neither the broadphase nor the
// solver sees it, and FreeFlight moves it as Bullet would (see there).
// A leaf shape's user pointer is its ColliderRec; contact and query results name the leaf,
// so the collider that was hit is known without a lookup. A freed segment (constraints
// removed) becomes a dynamic body of its own at the next step.
//
// Scene to Bullet. Each step starts by applying structural changes (bodies and colliders
// added, removed, re-parented, switched) and the move requests of kinematic and held bodies
// (they place their objects). Then a carrier's frame and a collider's place in it are read
// again from the scene when the sum of the localRevision counters on the way up has changed
// (hasChanged is the game's flag and is left alone). A dynamic body whose object the game
// moved is teleported there; one with a move request is driven to its target in this step.
//
// Step and contacts. Bullet finds contacts before it moves bodies, so its manifolds describe
// the placement before the step. After stepSimulation each part of every dynamic body is
// tested against the objects within the touch slop of its bounds (contactPairTest, distance
// up to kTouchSlop), so an entry is reported in the step in which it happens, and touching
// means the shapes meet now, not that a manifold point lingers within Bullet's breaking
// distance. Trigger parts have filter mask 0: the world never pairs them, only these tests
// see them. Solid parts of other carriers pair only with dynamic bodies. The objects a part
// is tested against are taken in the order their carriers were made (solid part first), so
// the order of the events depends on the scene alone. Pairs are compared with the previous
// step's (ContactTracker) and returned as events; the scene delivers them once the step is
// over. Colliders that ignore each other's layers are kept apart in Bullet's own tests too,
// through its compound child-pair hook.
//
// Solver. Split impulse corrects every penetration (threshold 0), so a body pushed out of a
// solid does not keep a velocity from it. Moving bodies sweep ahead against solids before
// each step (SweepBodies) and stop where they meet one. Drag is applied after the step as
// v / (1 + drag dt), and the angular velocity is capped at kMaxAngularVelocity.
#include "drivers/bullet/BulletPhysics.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Log.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/bullet/ColliderShape.h"
#include "drivers/bullet/Convert.h"
#include "drivers/bullet/TreeCompound.h"
#include "platform/Scene.h"

namespace rf {

namespace {

// Collision filter groups. Trigger parts have mask 0: the world never pairs them.
constexpr int kGroupDynamic = 1 << 6;  // solid parts of dynamic bodies
constexpr int kGroupFixed = 1 << 7;    // solid parts of kinematic and static carriers
constexpr int kGroupTrigger = 1 << 8;  // trigger parts

// Shapes closer than this count as touching, world units: the placement a contact settles in
// is a few micro-units either side of zero.
constexpr float kTouchSlop = 1e-3f;
// Bodies moving less than this in a step are not swept, world units.
constexpr float kSweepMotion = 1e-3f;
// Rays and sweeps that ask for no limit stop here, world units.
constexpr float kFarDistance = 1e6f;

// User index of the leaf shapes whose user pointer is a ColliderRec.
constexpr int kColliderShapeTag = 0x52466331;

bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b);

uint32_t ChainRevision(const SceneObject* o, const SceneObject* stop) {
    uint32_t sum = 0;
    for (; o && o != stop; o = o->parent()) sum += o->localRevision();
    return sum;
}

int Depth(const SceneObject* o) {
    int d = 0;
    for (o = o->parent(); o; o = o->parent()) ++d;
    return d;
}

bool IsIdentity(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (m.m[c][r] != (c == r ? 1.0f : 0.0f)) return false;
    return true;
}

// Calls f for every live T on root and below, inactive objects included, in the order of
// SceneObject::GetAllInChildren.
template <class T, class F>
void ForEachInTree(const SceneObject* root, const F& f) {
    for (size_t i = 0; i < root->componentCount(); ++i) {
        Component* c = root->component(i);
        if (T* t = ComponentCast<T>(c); t && !c->IsDestroyed()) f(t);
    }
    for (size_t i = 0; i < root->childCount(); ++i) ForEachInTree<T>(root->child(i), f);
}

bool Differs(Vec3 a, Vec3 b) {
    auto off = [](float x, float y) {
        return std::fabs(x - y) > 1e-5f * std::max(1.0f, std::fabs(y));
    };
    return off(a.x, b.x) || off(a.y, b.y) || off(a.z, b.z);
}

btVector3 Factors(int constraints, int x, int y, int z) {
    return {constraints & x ? 0.0f : 1.0f, constraints & y ? 0.0f : 1.0f,
            constraints & z ? 0.0f : 1.0f};
}

}  // namespace

struct BulletPhysics::Part {
    std::unique_ptr<TreeCompound> compound;
    std::unique_ptr<btCollisionObject> owned;  // the object, unless it is the body itself
    btCollisionObject* object = nullptr;
    std::vector<ColliderRec*> members;  // in the compound's child order
    bool inWorld = false;
    bool aabbDirty = false;
};

struct BulletPhysics::Carrier {
    enum class Kind { Static, Anchor, Dynamic };
    Kind kind = Kind::Static;
    uint64_t serial = 0;      // order of creation, 0 for the static carrier
    BodyRec* body = nullptr;  // null for the static carrier
    Part solid, trigger;
    std::unique_ptr<btRigidBody> rigid;  // dynamic only; the solid part's object
    btEmptyShape empty;                  // a dynamic body's shape while it has no solid collider
    Vec3 com;                            // centre of mass in the object's frame, world units
    uint32_t frameRev = 0;
    bool frameKnown = false;
    Vec3 frameScale{1, 1, 1};
    bool scaleChanged = false;  // this step: members must re-read their scale
    bool massDirty = true;
    bool touched = false;
    int depth = 0;
    float swept = 0;        // radius of a sphere inside the solid shape, for sweeps
    bool moving = false;    // the velocity is overridden for this step
    bool userMove = false;  // by a move request (else by the sweep's clamp)
    bool clamped = false;   // the sweep found a solid on the way
    btVector3 keptVelocity{0, 0, 0};
    btVector3 clampNormal{0, 0, 0};
    // Dynamic without colliders: out of the world, placed by freeRot and freePos (its centre
    // of mass is its object's origin) instead of the Bullet body's transform.
    bool free = false;
    btQuaternion freeRot = btQuaternion::getIdentity();
    btVector3 freePos{0, 0, 0};

    SceneObject* frame() const;
    btTransform Transform() const;
};

struct BulletPhysics::BodyRec {
    BulletPhysics* server = nullptr;
    RigidBody* body = nullptr;
    std::shared_ptr<bool> life;
    std::unique_ptr<Carrier> carrier;  // dynamic and kinematic bodies
    bool dirty = false;
    size_t index = 0;  // in bodies_
};

struct BulletPhysics::ColliderRec {
    BulletPhysics* server = nullptr;
    Collider* collider = nullptr;
    std::shared_ptr<bool> life;
    ColliderShape built;  // shape null when the settings make no solid
    Carrier* carrier = nullptr;
    bool trigger = false;  // placed in the carrier's trigger part
    int child = -1;        // index in that part's compound
    bool dirty = false;
    bool shapeDirty = true;
    uint32_t chainRev = 0;
    Vec3 scale{1, 1, 1};  // world scale the shape was built for
    Vec3 localPos;        // collider frame in the carrier's frame object
    Quat localRot;
    size_t index = 0;  // in colliders_
};

SceneObject* BulletPhysics::Carrier::frame() const {
    return body ? body->body->sceneObject() : nullptr;
}

btTransform BulletPhysics::Carrier::Transform() const {
    if (kind == Kind::Dynamic)
        return free ? btTransform(freeRot, freePos) : rigid->getWorldTransform();
    if (SceneObject* f = frame()) return ToBt(f->rotation(), f->position());
    return btTransform::getIdentity();
}

// ---------------------------------------------------------------- set-up

BulletPhysics::BulletPhysics() {
    // Bullet's pools hold 4096 contact manifolds and 4096 pair algorithms by default, about 4 MB
    // written at start; the game meets a few solids at once. Past its pool Bullet allocates
    // from the heap, so this is no limit.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    world_->setForceUpdateAllAabbs(false);  // moved objects are updated where they move
    gCompoundChildShapePairCallback = ChildPairCollides;
    gCompoundCompoundChildShapePairCallback = ChildPairCollides;
    btContactSolverInfo& info = world_->getSolverInfo();
    info.m_splitImpulse = 1;
    info.m_splitImpulsePenetrationThreshold = 0;
    static_ = std::make_unique<Carrier>();
}

BulletPhysics::~BulletPhysics() {
    for (auto& c : colliders_) c->collider->handle.p = nullptr;
    for (auto& b : bodies_) b->body->handle.p = nullptr;
    for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
        world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
}

std::unique_ptr<PhysicsServer> CreateBulletPhysics() {
    return std::make_unique<BulletPhysics>();
}

BulletPhysics::Mode BulletPhysics::ModeOf(const RigidBody* b) {
    if (b->isKinematic) return Mode::Kinematic;
    if ((b->constraints & kFreezeAll) == kFreezeAll) return Mode::Held;
    return Mode::Dynamic;
}

BulletPhysics::BodyRec* BulletPhysics::Rec(const RigidBody* b) const {
    auto* r = b ? static_cast<BodyRec*>(b->handle.p) : nullptr;
    return r && r->server == this && r->body == b ? r : nullptr;
}

BulletPhysics::ColliderRec* BulletPhysics::Rec(const Collider* c) const {
    auto* r = c ? static_cast<ColliderRec*>(c->handle.p) : nullptr;
    return r && r->server == this && r->collider == c ? r : nullptr;
}

// ---------------------------------------------------------------- registration

void BulletPhysics::AddBody(RigidBody* b) {
    if (!b || Rec(b)) return;
    auto r = std::make_unique<BodyRec>();
    r->server = this;
    r->body = b;
    r->life = b->LifeToken();
    r->index = bodies_.size();
    b->handle.p = r.get();
    BodyRec* raw = r.get();
    bodies_.push_back(std::move(r));
    MarkBody(*raw);
    MarkSubtree(b->sceneObject());
}

void BulletPhysics::RemoveBody(RigidBody* b) {
    BodyRec* r = Rec(b);
    if (!r) return;
    if (r->carrier) DestroyCarrier(*r);
    if (r->dirty) std::erase(dirtyBodies_, r);
    b->handle.p = nullptr;
    size_t i = r->index;
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
    bodies_.pop_back();
    MarkSubtree(b->sceneObject());
}

void BulletPhysics::AddCollider(Collider* c) {
    if (!c || Rec(c)) return;
    auto r = std::make_unique<ColliderRec>();
    r->server = this;
    r->collider = c;
    r->life = c->LifeToken();
    r->index = colliders_.size();
    c->handle.p = r.get();
    ColliderRec* raw = r.get();
    colliders_.push_back(std::move(r));
    MarkCollider(*raw);
}

void BulletPhysics::RemoveCollider(Collider* c) {
    ColliderRec* r = Rec(c);
    if (!r) return;
    if (r->carrier) RemoveMember(*r);
    if (r->dirty) std::erase(dirtyColliders_, r);
    hullShapes_.Give(std::move(r->built));
    contacts_.Forget(c);
    c->handle.p = nullptr;
    size_t i = r->index;
    std::swap(colliders_[i], colliders_.back());
    colliders_[i]->index = i;
    colliders_.pop_back();
}

void BulletPhysics::ColliderChanged(Collider* c) {
    if (ColliderRec* r = Rec(c)) {
        r->shapeDirty = true;
        MarkCollider(*r);
    }
}

void BulletPhysics::BodyChanged(RigidBody* b) {
    if (BodyRec* r = Rec(b)) MarkBody(*r);
}

void BulletPhysics::OnReparent(SceneObject* obj) {
    if (!obj) return;
    ForEachInTree<RigidBody>(obj, [this](RigidBody* b) {
        if (BodyRec* r = Rec(b)) MarkBody(*r);
    });
    MarkSubtree(obj);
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

void BulletPhysics::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Carrier* k : dynamics_)
        k->rigid->setGravity(k->body->body->useGravity ? ToBt(g) : btVector3(0, 0, 0));
}

// ---------------------------------------------------------------- structure

void BulletPhysics::Sync() {
    if (!dirtyBodies_.empty()) {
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
        btRigidBody::btRigidBodyConstructionInfo info(std::max(b->mass, 1e-4f), nullptr, &k->empty);
        k->rigid = std::make_unique<btRigidBody>(info);
        k->rigid->setUserPointer(k.get());
        k->rigid->setFlags(k->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        k->rigid->setActivationState(DISABLE_DEACTIVATION);
        k->solid.object = k->rigid.get();
        SceneObject* o = b->sceneObject();
        k->rigid->setCenterOfMassTransform(ToBt(o->rotation(), o->position()));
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
    if (k->kind == Carrier::Kind::Dynamic) {
        b->velocity_ = FreezeLinear(FromBt(k->rigid->getLinearVelocity()), b->constraints);
        b->angularVelocity_ = FreezeAngular(FromBt(k->rigid->getAngularVelocity()), b->constraints);
    }
    for (Part* p : {&k->solid, &k->trigger}) {
        while (!p->members.empty()) {
            ColliderRec* m = p->members.back();
            RemoveMember(*m);
            MarkCollider(*m);
        }
        if (p->inWorld) world_->removeCollisionObject(p->object);
        p->inWorld = false;
    }
    std::erase(anchors_, k);
    std::erase(dynamics_, k);
    std::erase(touched_, k);
    r.carrier.reset();
}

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
    if (c.carrier && (c.carrier != k || c.trigger != trigger || c.shapeDirty)) RemoveMember(c);
    c.trigger = trigger;
    if (c.shapeDirty) hullShapes_.Give(std::exchange(c.built, {}));
    c.shapeDirty = false;
    if (!c.carrier) c.carrier = k;  // PlaceMember adds it
    PlaceMember(c);
}

// ---------------------------------------------------------------- compound members

btTransform BulletPhysics::ChildTransform(const ColliderRec& c) const {
    Vec3 p = c.localPos;
    if (c.carrier->kind == Carrier::Kind::Dynamic) p = p - c.carrier->com;
    return ToBt(c.localRot, p);
}

void BulletPhysics::AddMember(Carrier& k, ColliderRec& c) {
    Part& p = c.trigger ? k.trigger : k.solid;
    if (!p.compound) p.compound = std::make_unique<TreeCompound>();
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
    c.child = static_cast<int>(p.members.size());
    p.members.push_back(&c);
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
    if (c.child >= 0) {
        int i = c.child;
        p.compound->removeChildShapeByIndex(i);
        // Bullet moves its last child into the freed slot; the member list does the same.
        p.members[i] = p.members.back();
        p.members[i]->child = i;
        p.members.pop_back();
        bool same = i >= static_cast<int>(p.members.size()) ||
                    p.compound->getChildShape(i) == p.members[i]->built.shape.get();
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
    if (f) {
        Quat inv = Conjugate(f->rotation());
        c.localRot = NormalizeQ(inv * rot);
        c.localPos = inv * (centre - f->position());
    } else {
        c.localRot = rot;
        c.localPos = centre;
    }
    c.chainRev = ChainRevision(o, f);
    bool member = c.child >= 0;
    if (!c.built.shape || Differs(scale, c.scale)) {
        bool resized = member && RescaleColliderShape(*c.collider, c.built, scale);
        c.scale = scale;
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
    if (!c.built.shape) {
        c.carrier = nullptr;
        return;
    }
    if (!member) {
        AddMember(k, c);
        return;
    }
    Part& p = c.trigger ? k.trigger : k.solid;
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
        if (k->kind == Carrier::Kind::Dynamic && k->massDirty) RefreshDynamic(*k);
        for (Part* p : {&k->solid, &k->trigger}) {
            if (p->object && p->object == k->rigid.get()) continue;  // handled by RefreshDynamic
            bool want = !p->members.empty();
            if (want && p->aabbDirty) p->compound->recalculateLocalAabb();
            p->aabbDirty = false;
            if (want && !p->inWorld) {
                p->object->setWorldTransform(k->Transform());
                bool trigger = p == &k->trigger;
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
    k.massDirty = false;
    bool hasSolid = !k.solid.members.empty();
    // Centre of mass: the volume-weighted centre of the solid colliders (of the triggers
    // when there is no solid one), so a hit through a collider's centre does not spin the
    // body even when the collider sits away from the object's origin.
    std::vector<ColliderRec*>& src = hasSolid ? k.solid.members : k.trigger.members;
    Vec3 com;
    float weight = 0;
    for (ColliderRec* m : src) {
        float w = std::max(ColliderVolume(*m->collider, m->built, m->scale), 1e-9f);
        com += m->localPos * w;
        weight += w;
    }
    k.com = weight > 0 ? com / weight : Vec3{};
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

void BulletPhysics::UpdateBodyProps(Carrier& k) {
    RigidBody* b = k.body->body;
    btRigidBody* rb = k.rigid.get();
    float mass = std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    const std::vector<ColliderRec*>& solids = k.solid.members;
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
        swept = 0.5f * std::min({half.x(), half.y(), half.z()});
    }
    k.swept = swept;
}

// ---------------------------------------------------------------- placement

void BulletPhysics::PlaceBodyFromObject(Carrier& k) {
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
void BulletPhysics::PlaceMovedObjects() {
    for (auto& r : bodies_) {
        RigidBody* b = r->body;
        if (!b->hasMoveRequest) continue;
        Carrier* k = r->carrier.get();
        if (k && k->kind == Carrier::Kind::Dynamic) continue;
        b->hasMoveRequest = false;
        b->sceneObject()->SetPosition(b->moveTarget);
    }
}

// A dynamic body with a move request is driven at the speed that reaches the target in this
// step, so solids on the way stop it; its own velocity comes back after the step.
void BulletPhysics::DriveMovedBodies(float dt) {
    for (Carrier* k : dynamics_) {
        RigidBody* b = k->body->body;
        if (!b->hasMoveRequest) continue;
        b->hasMoveRequest = false;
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
    for (Carrier* k : dynamics_) {
        SceneObject* f = k->frame();
        uint32_t rev = ChainRevision(f, nullptr);
        k->scaleChanged = false;
        if (k->frameKnown && rev == k->frameRev) continue;
        Vec3 scale = f->lossyScale();
        k->scaleChanged = !k->frameKnown || Differs(scale, k->frameScale);
        PlaceBodyFromObject(*k);  // the game moved the object: the body goes with it
    }
    std::vector<ColliderRec*> moved;
    auto scan = [&moved](Carrier& k) {
        SceneObject* f = k.frame();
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

void BulletPhysics::FinishStep(float dt) {
    // Results are written in the parent's frame. The debris of a ring shares one parent, whose
    // frame is worked out once (parents are written before their children, so a frame read
    // here is final); often it is the world's own. Debris shares its drags too.
    const SceneObject* lastParent = nullptr;
    bool parentIsWorld = true;
    Mat4 parentInverse;
    Quat parentTurn;
    const FreeFlight flight(dt);
    const float capSquared = kMaxAngularVelocity * kMaxAngularVelocity;
    float lastDrag = -1, keptSpeed = 1;
    float lastAngularDrag = -1, keptSpin = 1;
    for (Carrier* k : dynamics_) {
        btRigidBody* rb = k->rigid.get();
        RigidBody* b = k->body->body;
        if (k->free) flight.Move(*k);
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
        if (b->drag > 0) {
            if (b->drag != lastDrag) {
                lastDrag = b->drag;
                keptSpeed = 1 / (1 + lastDrag * dt);  // as Bullet divides a vector: by its inverse
            }
            rb->setLinearVelocity(rb->getLinearVelocity() * keptSpeed);
        }
        btVector3 w = rb->getAngularVelocity();
        if (b->angularDrag > 0) {
            if (b->angularDrag != lastAngularDrag) {
                lastAngularDrag = b->angularDrag;
                keptSpin = 1 / (1 + lastAngularDrag * dt);
            }
            w *= keptSpin;
        }
        if ((b->constraints & kFreezeRotation) || w.length2() > capSquared)
            w = ToBt(FreezeAngular(FromBt(w), b->constraints));
        rb->setAngularVelocity(w);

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
        SceneObject* o = k->frame();
        SceneObject* parent = o->parent();
        if (parent != lastParent) {
            lastParent = parent;
            parentIsWorld = !parent || IsIdentity(parent->localToWorld());
            if (!parentIsWorld) {
                parentInverse = parent->worldToLocal();
                parentTurn = Conjugate(parent->rotation());
            }
        }
        Vec3 local = parentIsWorld ? p : parentInverse.MultiplyPoint3x4(p);
        Quat turn = parentIsWorld ? q : NormalizeQ(parentTurn * q);
        bool turned =
            (b->constraints & kFreezeRotation) != kFreezeRotation && !(turn == o->localRotation());
        bool moved = !(local == o->localPosition());
        if (turned && moved)
            o->SetLocalPlacement(local, turn);
        else if (turned)
            o->SetLocalRotation(turn);
        else if (moved)
            o->SetLocalPosition(local);
        if (!k->free) PlaceParts(*k);
        // Its ancestors, if they move, are dynamic bodies written before it.
        k->frameRev = ChainRevision(o, nullptr);
    }
}

// ---------------------------------------------------------------- stepping

namespace {

using ColliderRec = BulletPhysics::ColliderRec;

bool Ignores(const Collider* a, const Collider* b) {
    return a->ignoreLayers.Contains(b->sceneObject()->layer) ||
           b->ignoreLayers.Contains(a->sceneObject()->layer);
}

// Bullet asks before it tests two children of compounds against each other: colliders that
// ignore each other's layers neither collide nor touch.
bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b) {
    if (a->getUserIndex() != kColliderShapeTag || b->getUserIndex() != kColliderShapeTag)
        return true;
    auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    return !Ignores(ra->collider, rb->collider);
}

// Collects the colliders touching one collision object of a dynamic body.
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    ContactTracker* tracker;

    TouchCallback(const btCollisionObject* s, ContactTracker* t) : self(s), tracker(t) {
        m_closestDistanceThreshold = kTouchSlop;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* mine = selfFirst ? w0 : w1;
        const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
        auto* a = static_cast<ColliderRec*>(mine->getCollisionShape()->getUserPointer());
        auto* b = static_cast<ColliderRec*>(other->getCollisionShape()->getUserPointer());
        if (!a || !b || a == b) return 0;
        float d = cp.getDistance();
        if (d > kTouchSlop || Ignores(a->collider, b->collider)) return 0;
        Vec3 n = FromBt(cp.m_normalWorldOnB);  // from B towards A
        if (!selfFirst) n = -n;
        Vec3 point = (FromBt(cp.m_positionWorldOnA) + FromBt(cp.m_positionWorldOnB)) * 0.5f;
        tracker->Add(a->collider, a->life, b->collider, b->life, a->trigger || b->trigger,
                     {point, n, d});
        return 0;
    }
};

// What btCollisionWorld::contactPairTest hands its callback for each point a child algorithm
// finds (its btBridgedManifoldResult): the point seen from the pair's first object.
struct TouchResult : btManifoldResult {
    btCollisionWorld::ContactResultCallback& callback;

    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                btCollisionWorld::ContactResultCallback& cb)
        : btManifoldResult(a, b), callback(cb) {
        m_closestPointDistanceThreshold = cb.m_closestDistanceThreshold;
    }

    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB,
                         btScalar depth) override {
        bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        btVector3 pointOnA = pointOnB + normalOnB * depth;
        const btCollisionObjectWrapper* w0 = swapped ? m_body1Wrap : m_body0Wrap;
        const btCollisionObjectWrapper* w1 = swapped ? m_body0Wrap : m_body1Wrap;
        btManifoldPoint p(w0->getCollisionObject()->getWorldTransform().invXform(pointOnA),
                          w1->getCollisionObject()->getWorldTransform().invXform(pointOnB),
                          normalOnB, depth);
        p.m_positionWorldOnA = pointOnA;
        p.m_positionWorldOnB = pointOnB;
        p.m_partId0 = swapped ? m_partId1 : m_partId0;
        p.m_partId1 = swapped ? m_partId0 : m_partId1;
        p.m_index0 = swapped ? m_index1 : m_index0;
        p.m_index1 = swapped ? m_index0 : m_index1;
        callback.addSingleResult(p, w0, p.m_partId0, p.m_index0, w1, p.m_partId1, p.m_index1);
    }
};

// Whether node b, placed by xform in a's frame and grown by the threshold, meets node a.
bool NodesMeet(const btDbvtNode* a, const btDbvtNode* b, const btTransform& xform,
               btScalar threshold) {
    btVector3 lo, hi;
    btTransformAabb(b->volume.Mins(), b->volume.Maxs(), 0.f, xform, lo, hi);
    btVector3 grow(threshold, threshold, threshold);
    return Intersect(a->volume, btDbvtAabbMm::FromMM(lo - grow, hi + grow));
}

// The objects whose bounds come within the slop of a dynamic body's part: bounds that only
// touch must count, and Bullet's own query takes the exact bounds.
struct NearbyCallback : btBroadphaseAabbCallback {
    const btCollisionObject* self;
    std::vector<btCollisionObject*> found;

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // Not the body's other part, nor a body that has no solid collider.
        if (o != self && o->getUserPointer() && o->getUserPointer() != self->getUserPointer() &&
            o->getCollisionShape()->isCompound())
            found.push_back(o);
        return true;
    }
};

// The collider behind a compound child named by a query result.
const ColliderRec* ChildOf(const btCollisionObject* o,
                           const btCollisionWorld::LocalShapeInfo* info) {
    const btCollisionShape* s = o->getCollisionShape();
    if (!s->isCompound() || !info) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(s);
    int i = info->m_triangleIndex;
    if (i < 0 || i >= compound->getNumChildShapes()) return nullptr;
    return static_cast<const ColliderRec*>(compound->getChildShape(i)->getUserPointer());
}

// The collider a ray or sweep result names when it is a hit worth keeping: in the layers
// asked for, nearer than the best so far, and not at fraction 0 (a query that starts inside a
// shape reports it there).
const ColliderRec* QueryHit(const btCollisionObject* o,
                            const btCollisionWorld::LocalShapeInfo* info, btScalar fraction,
                            btScalar closest, LayerMask layers) {
    const ColliderRec* c = ChildOf(o, info);
    if (!c || fraction <= 0 || fraction >= closest ||
        !layers.Contains(c->collider->sceneObject()->layer))
        return nullptr;
    return c;
}

btVector3 WorldNormal(const btCollisionObject* o, const btVector3& n, bool inWorldSpace) {
    return inWorldSpace ? n : o->getWorldTransform().getBasis() * n;
}

bool Queryable(const btBroadphaseProxy* proxy, bool hitTriggers) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o->getUserPointer() || !o->getCollisionShape()->isCompound()) return false;
    return hitTriggers || o->hasContactResponse();
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    LayerMask layers;
    bool triggers;
    const ColliderRec* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Queryable(proxy, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        const ColliderRec* c = QueryHit(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction,
                                        m_closestHitFraction, layers);
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = WorldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    LayerMask layers;
    bool triggers;
    const ColliderRec* best = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Queryable(proxy, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        const ColliderRec* c = QueryHit(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction,
                                        m_closestHitFraction, layers);
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        normal = WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// The nearest solid in the way of a dynamic body's motion this step.
struct MotionCallback : btCollisionWorld::ConvexResultCallback {
    const void* self;  // the body's carrier
    const std::vector<ColliderRec*>* solids;
    btVector3 dir;
    const ColliderRec* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o->getUserPointer() && o->getUserPointer() != self && o->hasContactResponse() &&
               o->getCollisionShape()->isCompound();
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        const ColliderRec* c = ChildOf(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        // Sliding along or moving off a surface is not a hit.
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        bool ignored = true;
        for (const ColliderRec* m : *solids) ignored = ignored && Ignores(m->collider, c->collider);
        if (ignored) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        normal = n;
        return r.m_hitFraction;
    }
};

}  // namespace

// Bullet's own continuous collision skips bodies with compound shapes, and its contacts are
// found before the motion: a body would sink up to one step into a solid and be pushed out
// over the next steps. So each moving body sweeps its inner sphere along this step's motion
// first, and a solid on the way shortens the step to where it is met. Bullet's cast stops a
// few millimetres short at edges, so the meeting point is then found by advancing on the
// exact distance (GJK) until the shapes touch; only then is the approach velocity removed.
void BulletPhysics::SweepBodies(float dt) {
    for (Carrier* k : dynamics_) {
        if (k->swept <= 0 || k->solid.members.empty()) continue;
        btRigidBody* rb = k->rigid.get();
        btVector3 v = rb->getLinearVelocity();
        if (!k->moving) v += rb->getGravity() * dt;
        v *= rb->getLinearFactor();
        btVector3 motion = v * dt;
        float len = motion.length();
        if (len < kSweepMotion) continue;
        btSphereShape sphere(k->swept);
        btVector3 start = rb->getCenterOfMassPosition();
        btTransform from(btQuaternion::getIdentity(), start);
        btTransform to(btQuaternion::getIdentity(), start + motion);
        MotionCallback cb;
        cb.self = k;
        cb.solids = &k->solid.members;
        cb.dir = motion / len;
        world_->convexSweepTest(&sphere, from, to, cb);
        if (!cb.best) continue;
        float t = cb.m_closestHitFraction;
        btVector3 normal = cb.normal.normalized();
        bool touches = MeetingPoint(sphere, start, motion, *cb.best, t, normal);
        if (t >= 1) continue;  // the cast was too careful: nothing is met in this step
        if (!k->moving) k->keptVelocity = rb->getLinearVelocity();
        k->moving = true;
        k->clamped = touches;
        k->clampNormal = normal;
        rb->setLinearVelocity(v * t);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

// Advances t (a fraction of motion from start) until the sphere touches the collider, on the
// exact distance; true when it does, with the normal pointing from the collider to the sphere.
bool BulletPhysics::MeetingPoint(const btSphereShape& sphere, const btVector3& start,
                                 const btVector3& motion, const ColliderRec& hit, float& t,
                                 btVector3& normal) const {
    const Part& part = hit.trigger ? hit.carrier->trigger : hit.carrier->solid;
    btTransform where =
        part.object->getWorldTransform() * part.compound->getChildTransform(hit.child);
    auto* leaf = static_cast<const btConvexShape*>(hit.built.shape.get());
    // Within a quarter of the touch slop: touching, and at most that far into the solid.
    const float close = 0.25f * kTouchSlop;
    for (int i = 0; i < 8; ++i) {
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver epa;
        btGjkPairDetector gjk(&sphere, leaf, &simplex, &epa);
        btGjkPairDetector::ClosestPointInput in;
        in.m_transformA = btTransform(btQuaternion::getIdentity(), start + motion * t);
        in.m_transformB = where;
        btPointCollector out;
        gjk.getClosestPoints(in, out, nullptr);
        if (!out.m_hasResult) return false;
        normal = out.m_normalOnBInWorld;
        float d = out.m_distance;
        if (d <= close) return true;
        float approach = -normal.dot(motion);
        if (approach <= 1e-9f) {
            t = 1;  // moving along or away: not in the way
            return false;
        }
        t = std::min(1.0f, t + (d - close) / approach);
        if (t >= 1) return false;
    }
    return false;
}

void BulletPhysics::Refresh() {
    Sync();
    FollowScene();
    Sync();
}

void BulletPhysics::Step(float dt, std::vector<ContactEvent>& events) {
    if (!(dt > 0)) return;
    Sync();
    PlaceMovedObjects();
    FollowScene();
    Sync();
    DriveMovedBodies(dt);
    SweepBodies(dt);
    world_->stepSimulation(dt, 0, dt);
    FinishStep(dt);
    FindContacts(events);
}

void BulletPhysics::FindContacts(std::vector<ContactEvent>& events) {
    contacts_.BeginStep();
    for (Carrier* k : dynamics_)
        for (Part* p : {&k->solid, &k->trigger}) {
            if (p->members.empty() || !p->inWorld) continue;
            btVector3 lo, hi;
            p->object->getCollisionShape()->getAabb(p->object->getWorldTransform(), lo, hi);
            btVector3 slop(2 * kTouchSlop, 2 * kTouchSlop, 2 * kTouchSlop);
            NearbyCallback nearby;
            nearby.self = p->object;
            broadphase_->aabbTest(lo - slop, hi + slop, nearby);
            // In the order of the scene, not of Bullet's tree (which every body in it shapes).
            auto order = [](const btCollisionObject* o) {
                auto* c = static_cast<const Carrier*>(o->getUserPointer());
                return std::pair(c->serial, o == c->trigger.object);
            };
            std::sort(nearby.found.begin(), nearby.found.end(),
                      [&order](auto* x, auto* y) { return order(x) < order(y); });
            contacts_.BeginQuery();
            TouchCallback cb(p->object, &contacts_);
            for (btCollisionObject* other : nearby.found) TouchTest(p->object, other, cb);
        }
    contacts_.EndStep(events);
}

// btCollisionWorld::contactPairTest of two parts (compounds of colliders), without building
// and freeing Bullet's compound-pair algorithm each time: the pairs of children come in the
// order that algorithm takes them (its tree walk, MycollideTT), each tested as it tests it,
// by a closest-point algorithm of the dispatcher.
void BulletPhysics::TouchTest(btCollisionObject* a, btCollisionObject* b,
                              btCollisionWorld::ContactResultCallback& cb) {
    auto* ca = static_cast<const btCompoundShape*>(a->getCollisionShape());
    auto* cbShape = static_cast<const btCompoundShape*>(b->getCollisionShape());
    const btDbvt* ta = ca->getDynamicAabbTree();
    const btDbvt* tb = cbShape->getDynamicAabbTree();
    if (!ta || !tb || !ta->m_root || !tb->m_root) {
        world_->contactPairTest(a, b, cb);
        return;
    }
    btCollisionObjectWrapper wa(nullptr, ca, a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, cbShape, b, b->getWorldTransform(), -1, -1);
    TouchResult result(&wa, &wb, cb);
    const btScalar threshold = result.m_closestPointDistanceThreshold;
    const btTransform& orgA = a->getWorldTransform();
    const btTransform& orgB = b->getWorldTransform();
    const btTransform xform = orgA.inverse() * orgB;
    const btDispatcherInfo& info = world_->getDispatchInfo();
    std::vector<std::pair<const btDbvtNode*, const btDbvtNode*>>& stack = touchStack_;
    stack.clear();
    stack.emplace_back(ta->m_root, tb->m_root);
    while (!stack.empty()) {
        auto [na, nb] = stack.back();
        stack.pop_back();
        if (!NodesMeet(na, nb, xform, threshold)) continue;
        if (na->isinternal() && nb->isinternal()) {
            stack.emplace_back(na->childs[0], nb->childs[0]);
            stack.emplace_back(na->childs[1], nb->childs[0]);
            stack.emplace_back(na->childs[0], nb->childs[1]);
            stack.emplace_back(na->childs[1], nb->childs[1]);
        } else if (na->isinternal()) {
            stack.emplace_back(na->childs[0], nb);
            stack.emplace_back(na->childs[1], nb);
        } else if (nb->isinternal()) {
            stack.emplace_back(na, nb->childs[0]);
            stack.emplace_back(na, nb->childs[1]);
        } else {
            int ia = na->dataAsInt, ib = nb->dataAsInt;
            const btCollisionShape* sa = ca->getChildShape(ia);
            const btCollisionShape* sb = cbShape->getChildShape(ib);
            btTransform worldA = orgA * ca->getChildTransform(ia);
            btTransform worldB = orgB * cbShape->getChildTransform(ib);
            btVector3 loA, hiA, loB, hiB;
            sa->getAabb(worldA, loA, hiA);
            sb->getAabb(worldB, loB, hiB);
            btVector3 grow(threshold, threshold, threshold);
            loA -= grow;
            hiA += grow;
            if (!ChildPairCollides(sa, sb) || !TestAabbAgainstAabb2(loA, hiA, loB, hiB)) continue;
            btCollisionObjectWrapper childA(&wa, sa, a, worldA, -1, ia);
            btCollisionObjectWrapper childB(&wb, sb, b, worldB, -1, ib);
            btCollisionAlgorithm* algorithm =
                dispatcher_->findAlgorithm(&childA, &childB, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
            if (!algorithm) continue;
            result.setBody0Wrap(&childA);
            result.setBody1Wrap(&childB);
            result.setShapeIdentifiersA(-1, ia);
            result.setShapeIdentifiersB(-1, ib);
            algorithm->processCollision(&childA, &childB, info, &result);
            result.setBody0Wrap(&wa);
            result.setBody1Wrap(&wb);
            algorithm->~btCollisionAlgorithm();
            dispatcher_->freeCollisionAlgorithm(algorithm);
        }
    }
}

// ---------------------------------------------------------------- body state

BulletPhysics::Carrier* BulletPhysics::DynamicCarrier(const RigidBody* b) const {
    BodyRec* r = Rec(b);
    return r && r->carrier && r->carrier->kind == Carrier::Kind::Dynamic ? r->carrier.get()
                                                                         : nullptr;
}

Vec3 BulletPhysics::GetVelocity(const RigidBody* b) const {
    if (Carrier* k = DynamicCarrier(b)) return FromBt(k->rigid->getLinearVelocity());
    return b ? b->velocity_ : Vec3{};
}

void BulletPhysics::SetVelocity(RigidBody* b, Vec3 v) {
    if (!b) return;
    v = FreezeLinear(v, b->constraints);
    b->velocity_ = v;
    if (Carrier* k = DynamicCarrier(b)) {
        k->rigid->setLinearVelocity(ToBt(v));
        k->keptVelocity = ToBt(v);
    }
}

Vec3 BulletPhysics::GetAngularVelocity(const RigidBody* b) const {
    if (Carrier* k = DynamicCarrier(b)) return FromBt(k->rigid->getAngularVelocity());
    return b ? b->angularVelocity_ : Vec3{};
}

void BulletPhysics::SetAngularVelocity(RigidBody* b, Vec3 w) {
    if (!b) return;
    w = FreezeAngular(w, b->constraints);
    b->angularVelocity_ = w;
    if (Carrier* k = DynamicCarrier(b)) k->rigid->setAngularVelocity(ToBt(w));
}

void BulletPhysics::Teleport(RigidBody* b, Vec3 /*p*/) {
    // Other modes follow their object at the next step; a pending change places it then.
    BodyRec* r = Rec(b);
    Carrier* k = DynamicCarrier(b);
    if (r && !r->dirty && k) PlaceBodyFromObject(*k);
}

// ---------------------------------------------------------------- queries

bool BulletPhysics::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit,
                            LayerMask layers, bool hitTriggers) {
    Vec3 d = Normalize(dir);
    if (d == Vec3{} || !(maxDistance > 0)) return false;
    float len = std::min(maxDistance, kFarDistance);
    Refresh();
    btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
    RayCallback cb;
    cb.layers = layers;
    cb.triggers = hitTriggers;
    world_->rayTest(from, to, cb);
    if (!cb.best) return false;
    hit.collider = cb.best->collider;
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = origin + d * hit.distance;
    hit.normal = Normalize(FromBt(cb.normal));
    return true;
}

bool BulletPhysics::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                               RaycastHit& hit, LayerMask layers, bool hitTriggers) {
    Vec3 d = Normalize(dir);
    if (d == Vec3{} || !(maxDistance > 0) || !(radius > 0)) return false;
    float len = std::min(maxDistance, kFarDistance);
    Refresh();
    btSphereShape sphere(radius);
    btTransform from = ToBt(Quat{}, origin), to = ToBt(Quat{}, origin + d * len);
    SweepCallback cb;
    cb.layers = layers;
    cb.triggers = hitTriggers;
    world_->convexSweepTest(&sphere, from, to, cb);
    if (!cb.best) return false;
    hit.collider = cb.best->collider;
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = FromBt(cb.point);
    hit.normal = Normalize(FromBt(cb.normal));
    return true;
}

}  // namespace rf
