// The physics server on Bullet: the world's set-up and the fixed step, each phase of which
// lives in a file of its own (Bodies, Colliders, Placement, Sweep, TouchTests, Queries).
//
// The solver: split impulse corrects every penetration (threshold 0), so a body pushed out of a
// solid does not keep a velocity from it. Moving bodies sweep ahead against solids before
// each step (SweepBodies) and stop where they meet one. Drag is applied after the step as
// v / (1 + drag dt), and the angular velocity is capped at kMaxAngularVelocity.
#include "drivers/bullet/BulletPhysics.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "drivers/bullet/Bullet.h"
#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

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
    for (Carrier* k : dynamics_) Unkeep(*k);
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

void BulletPhysics::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Carrier* k : dynamics_) {
        Fly(*k);  // under the gravity it had
        k->rigid->setGravity(k->body->body->useGravity ? ToBt(g) : btVector3(0, 0, 0));
    }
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

}  // namespace rf
