// The Bullet backend's records of bodies, colliders and the carriers that hold them in
// Bullet's world, with the constants and helpers its files share (not seen outside it).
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
#pragma once

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/bullet/BulletPhysics.h"
#include "drivers/bullet/ColliderShape.h"
#include "drivers/bullet/Convert.h"
#include "drivers/bullet/TreeCompound.h"
#include "platform/Scene.h"

namespace rf {

namespace bullet {

// Collision filter groups. Trigger parts have mask 0: the world never pairs them.
constexpr int kGroupDynamic = 1 << 6;  // solid parts of dynamic bodies
constexpr int kGroupFixed = 1 << 7;    // solid parts of kinematic and static carriers
constexpr int kGroupTrigger = 1 << 8;  // trigger parts

// Shapes closer than this count as touching, world units: the placement a contact settles in
// is a few micro-units either side of zero.
constexpr float kTouchSlop = 1e-3f;
// How far from the touch slop a quick look must find a sphere to settle its pair without the
// exact test, world units: far above GJK's rounding (about 1e-6 on shapes of a few units).
constexpr float kSure = 1e-3f;
// Bodies moving less than this in a step are not swept, world units.
constexpr float kSweepMotion = 1e-3f;
// Rays and sweeps that ask for no limit stop here, world units.
constexpr float kFarDistance = 1e6f;

// User index of the leaf shapes whose user pointer is a ColliderRec.
constexpr int kColliderShapeTag = 0x52466331;

inline uint32_t ChainRevision(const SceneObject* o, const SceneObject* stop) {
    uint32_t sum = 0;
    for (; o && o != stop; o = o->parent()) sum += o->localRevision();
    return sum;
}

inline int Depth(const SceneObject* o) {
    int d = 0;
    for (o = o->parent(); o; o = o->parent()) ++d;
    return d;
}

inline bool IsIdentity(const Mat4& m) {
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

inline bool Differs(Vec3 a, Vec3 b) {
    auto off = [](float x, float y) {
        return std::fabs(x - y) > 1e-5f * std::max(1.0f, std::fabs(y));
    };
    return off(a.x, b.x) || off(a.y, b.y) || off(a.z, b.z);
}

inline btVector3 Factors(int constraints, int x, int y, int z) {
    return {constraints & x ? 0.0f : 1.0f, constraints & y ? 0.0f : 1.0f,
            constraints & z ? 0.0f : 1.0f};
}

// Colliders that ignore each other's layers neither collide nor touch.
bool Ignores(const Collider* a, const Collider* b);
// Bullet's hook before it tests two children of compounds against each other (and ours).
bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b);
// The collider behind a compound child named by a query result.
const BulletPhysics::ColliderRec* ChildOf(const btCollisionObject* o,
                                          const btCollisionWorld::LocalShapeInfo* info);
// A query result's normal in world space.
btVector3 WorldNormal(const btCollisionObject* o, const btVector3& n, bool inWorldSpace);

}  // namespace bullet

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
    // The frame's treeRevision less its own localRevision when the members were last looked
    // at: while it stays, nothing between a member and the frame has moved.
    uint32_t belowRev = 0;
    bool belowKnown = false;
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
    // A free body whose object has no children keeps its flight and placement here (keeper
    // is the object's PlacementKeeper) while its parent is the world's frame: owed when it
    // moved since the object was last written, looked when the object was read or changed
    // since the last step (else only its ancestors can have moved it).
    struct Keeper : PlacementKeeper {
        Carrier* carrier = nullptr;
        void Settle(SceneObject& o) override;
        void Released(SceneObject& o) override;
    } keeper;
    bool kept = false;
    // The object asks keeper before it is used: from the first step it owes until it has been
    // settled (then reads cost it nothing; the next step hands it the keeper again).
    bool asking = false;
    bool owed = false;
    bool looked = false;
    // Steps a kept body has not flown yet (FinishStep leaves them to Fly), all of owedDt and
    // under the drags and constraints the body had then: a change has them flown first.
    int owedSteps = 0;
    float owedDt = 0, owedDrag = 0, owedAngularDrag = 0;
    int owedConstraints = 0;
    SceneObject* keptParent = nullptr;
    uint32_t parentChain = 0;  // ChainRevision of keptParent

    SceneObject* frame() const;
    btTransform Transform() const;
};

struct BulletPhysics::BodyRec {
    BulletPhysics* server = nullptr;
    RigidBody* body = nullptr;
    std::shared_ptr<bool> life;
    std::unique_ptr<Carrier> carrier;  // dynamic and kinematic bodies
    bool dirty = false;
    bool moveListed = false;  // in moveRequests_
    size_t index = 0;         // in bodies_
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
    // The shape's face planes (none for shapes without), worked out at the first touch test.
    std::vector<FacePlane> planes;
    bool planesKnown = false;
    Vec3 localPos;  // collider frame in the carrier's frame object
    Quat localRot;
    size_t index = 0;  // in colliders_
};

inline SceneObject* BulletPhysics::Carrier::frame() const {
    return body ? body->body->sceneObject() : nullptr;
}

inline btTransform BulletPhysics::Carrier::Transform() const {
    if (kind == Kind::Dynamic)
        return free ? btTransform(freeRot, freePos) : rigid->getWorldTransform();
    if (SceneObject* f = frame()) return ToBt(f->rotation(), f->position());
    return btTransform::getIdentity();
}

}  // namespace rf
