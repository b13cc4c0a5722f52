// The physics server on Bullet (btDiscreteDynamicsWorld). How scene objects map onto Bullet
// objects is described in Records.h; each phase of the step has a file of its own.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "drivers/bullet/ContactTracker.h"
#include "drivers/bullet/HullShapePool.h"
#include "drivers/bullet/ShapePlanes.h"
#include "platform/Physics.h"

namespace rf {

class BulletPhysics final : public PhysicsServer {
public:
    BulletPhysics();
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    void Step(float dt, std::vector<ContactEvent>& events) override;
    void OnReparent(SceneObject* obj) override;
    void AddBody(RigidBody* b) override;
    void RemoveBody(RigidBody* b) override;
    void AddCollider(Collider* c) override;
    void RemoveCollider(Collider* c) override;
    void ColliderChanged(Collider* c) override;
    void BodyChanged(RigidBody* b) override;
    void MoveRequested(RigidBody* b) override;
    void SetGravity(Vec3 g) override;

    Vec3 GetVelocity(const RigidBody* b) const override;
    void SetVelocity(RigidBody* b, Vec3 v) override;
    Vec3 GetAngularVelocity(const RigidBody* b) const override;
    void SetAngularVelocity(RigidBody* b, Vec3 w) override;
    void Teleport(RigidBody* b, Vec3 p) override;

    bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit, LayerMask layers,
                 bool hitTriggers) override;
    bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, RaycastHit& hit,
                    LayerMask layers, bool hitTriggers) override;

    // Bullet collision objects in the world (for tests of the layout: a spinning tower of
    // any size adds two).
    int worldObjectCount() const { return world_->getNumCollisionObjects(); }

    struct Carrier;
    struct ColliderRec;
    struct BodyRec;
    struct Part;
    struct FreeFlight;

private:
    enum class Mode { Dynamic, Kinematic, Held };
    static Mode ModeOf(const RigidBody* b);

    BodyRec* Rec(const RigidBody* b) const;
    ColliderRec* Rec(const Collider* c) const;
    // The carrier that Bullet moves for b, or null when b's motion is its own state.
    Carrier* DynamicCarrier(const RigidBody* b) const;

    // Structure: bodies' modes, colliders' carriers, parts in the world.
    void Sync();
    void Refresh();  // Sync, then the scene's placement (for queries between steps)
    void ApplyBody(BodyRec& r);
    void CreateCarrier(BodyRec& r, bool dynamic);
    void DestroyCarrier(BodyRec& r);
    void ResolveCollider(ColliderRec& c);
    Carrier* CarrierFor(const Collider* c) const;
    void MarkSubtree(SceneObject* root);
    void MarkCollider(ColliderRec& c);
    void MarkBody(BodyRec& r);
    void Touch(Carrier& k);
    void FinishParts();
    void RefreshDynamic(Carrier& k);
    void UpdateBodyProps(Carrier& k);

    // Members of a carrier's compound parts.
    void AddMember(Carrier& k, ColliderRec& c);
    void RemoveMember(ColliderRec& c);
    void PlaceMember(ColliderRec& c);  // recomputes scale and placement from the scene
    btTransform ChildTransform(const ColliderRec& c) const;

    // Placement each step.
    void PlaceMovedObjects();
    void DriveMovedBodies(float dt);
    void FollowScene();
    void PlaceBodyFromObject(Carrier& k);
    // The placements of bodies without colliders (debris) are kept in their carriers and
    // written to their objects when someone looks (PlacementKeeper).
    void UpdateKept(Carrier& k);
    void Unkeep(Carrier& k, bool write = true);
    void SettleKept(Carrier& k);
    // Flies the steps a kept body owes (none for other bodies).
    static void Fly(Carrier& k);
    // Writes a dynamic body's placement, in its object's parent's frame, to the object (what
    // of it changed).
    void WriteBack(Carrier& k, Vec3 local, Quat turn);
    void PlaceParts(Carrier& k);
    void SweepBodies(float dt);
    bool MeetingPoint(const btSphereShape& sphere, const btVector3& start, const btVector3& motion,
                      const ColliderRec& hit, float& t, btVector3& normal) const;
    void FinishStep(float dt);
    void FindContacts(std::vector<ContactEvent>& events);
    struct TouchCallback;
    void TouchTest(btCollisionObject* a, btCollisionObject* b, TouchCallback& cb);
    // A first look at two leaf shapes, one a sphere, before the exact test.
    SphereLies QuickLook(const btCollisionShape* a, const btTransform& worldA,
                         const btCollisionShape* b, const btTransform& worldB);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::unique_ptr<Carrier> static_;               // colliders that follow nothing that moves
    std::vector<std::unique_ptr<BodyRec>> bodies_;  // every enabled body, held ones too
    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<Carrier*> anchors_;   // kinematic bodies
    std::vector<Carrier*> dynamics_;  // dynamic bodies, parents before children
    std::vector<BodyRec*> dirtyBodies_;
    std::vector<BodyRec*> moveRequests_;  // bodies that asked MovePosition since the last step
    std::vector<BodyRec*> drives_;        // of them, the dynamic ones, for DriveMovedBodies
    std::vector<ColliderRec*> dirtyColliders_;
    HullShapePool hullShapes_;       // shapes of removed hulls, for the colliders to come
    ShapePlaneCache planeCache_;     // face planes of the hulls met, for QuickLook
    std::vector<Carrier*> touched_;  // carriers whose parts changed
    bool depthOrderDirty_ = false;
    uint64_t carriersMade_ = 0;

    ContactTracker contacts_;
    std::vector<std::pair<const btDbvtNode*, const btDbvtNode*>> touchStack_;  // of TouchTest
    Vec3 gravity_{0, -9.81f, 0};
};

}  // namespace rf
