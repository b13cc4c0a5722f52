// Rigid-body physics seen by the game: RigidBody and Collider components, contact data, and
// the PhysicsServer interface the Scene steps at the fixed rate (backend: bullet/).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Scene.h"

namespace rf {

class RigidBody;

// Axis locks of a body (bit flags).
enum Constraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezePositionZ = 1 << 3,
    kFreezeRotationX = 1 << 4,
    kFreezeRotationY = 1 << 5,
    kFreezeRotationZ = 1 << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// The largest angular speed a body may have, radians per second. Flying debris is spun at
// up to 600 per axis, so the cap sits above that.
constexpr float kMaxAngularVelocity = 1000.0f;

// A body simulated by the physics server. Colliders on its object and on descendants that
// have no body of their own belong to it.
class RigidBody : public ComponentOf<RigidBody> {
public:
    float mass = 1;
    bool useGravity = true;
    // Moved only by its scene object's placement (the spinning tower core), never by forces.
    bool isKinematic = false;
    int constraints = kFreezeNone;
    float drag = 0;
    float angularDrag = 0.05f;

    Vec3 position() const;
    void SetPosition(Vec3 p);  // teleports the body and its object at once
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vec3 w);
    // Moves the body to p during the next physics step, so contacts on the way are found.
    void MovePosition(Vec3 p);
    void SetConstraints(int c);

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Backend state; owned by the physics server.
    void* handle = nullptr;
    Vec3 velocity_, angularVelocity_;
    bool hasMoveRequest = false;
    Vec3 moveTarget;
};

// Base of the collider shapes. Offset by center in the object's local frame.
class Collider : public Component {
public:
    Vec3 center;
    bool isTrigger = false;
    // Scene layers whose colliders this one ignores; empty by default.
    LayerMask ignoreLayers{0};

    void SetTrigger(bool t);
    // The body this collider belongs to: on its object or the nearest ancestor; may be null.
    RigidBody* attachedRigidbody() const;
    // World-space bounds of the shape.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // Backend state; owned by the physics server.
    void* handle = nullptr;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    float radius = 0.5f;
    void Fields(FieldVisitor& v) override;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    Vec3 size{1, 1, 1};
    void Fields(FieldVisitor& v) override;
};

// Convex hull of points in the object's local frame (no margin inflation).
class ConvexCollider : public ComponentOf<ConvexCollider, Collider> {
public:
    std::vector<Vec3> points;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // from the other collider towards the receiving one
    float separation = 0;
};

// What OnCollision* receives: the other side of the contact.
struct Collision {
    SceneObject* gameObject = nullptr;  // the other collider's object
    Collider* collider = nullptr;       // the other collider
    RigidBody* rigidbody = nullptr;     // the other collider's body, if any
    Collider* thisCollider = nullptr;   // the receiver's collider in this contact
    Vec3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// The physics world. The Scene calls Step once per fixed step; it must deliver that step's
// trigger and contact callbacks before returning.
class PhysicsServer {
public:
    virtual ~PhysicsServer() = default;
    virtual void Step(float dt) = 0;
    // A scene object moved to another parent: its colliders may belong to another body now.
    virtual void OnReparent(SceneObject* obj) = 0;
    virtual void AddBody(RigidBody* b) = 0;
    virtual void RemoveBody(RigidBody* b) = 0;
    virtual void AddCollider(Collider* c) = 0;
    virtual void RemoveCollider(Collider* c) = 0;
    // Shape settings (trigger flag, size, centre) changed.
    virtual void ColliderChanged(Collider* c) = 0;
    virtual void BodyChanged(RigidBody* b) = 0;  // mass, constraints, kinematic, gravity
    virtual void SetGravity(Vec3 g) = 0;         // (0, -9.81, 0) by default

    // Reads and writes of body state.
    virtual Vec3 GetVelocity(const RigidBody* b) const = 0;
    virtual void SetVelocity(RigidBody* b, Vec3 v) = 0;
    virtual Vec3 GetAngularVelocity(const RigidBody* b) const = 0;
    virtual void SetAngularVelocity(RigidBody* b, Vec3 w) = 0;
    virtual void Teleport(RigidBody* b, Vec3 p) = 0;

    // Nearest hit along a ray, ignoring triggers unless asked; layers filter the colliders.
    virtual bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit,
                         LayerMask layers = {}, bool hitTriggers = false) = 0;
    // Nearest hit of a sphere swept along dir.
    virtual bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                            RaycastHit& hit, LayerMask layers = {}, bool hitTriggers = false) = 0;
};

// Makes the Bullet-backed server.
std::unique_ptr<PhysicsServer> CreateBulletPhysics();

}  // namespace rf
