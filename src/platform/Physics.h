// Rigid-body physics seen by the game: RigidBody and Collider components, contact data, and
// the PhysicsServer interface the Scene steps at the fixed rate (backend: bullet/).
//
// A collider belongs to the nearest enabled RigidBody on its object or an ancestor (its
// attachedRigidbody). Bodies come in three modes:
//   dynamic    — moved by the simulation; its results are written back to its object;
//   kinematic  — isKinematic: follows its object (the spinning tower core);
//   held       — every constraint frozen (kFreezeAll): follows its object like a kinematic
//                body until its constraints are removed (a ring segment before the smash).
// Contacts and trigger entries are reported only for pairs where one side is a dynamic body.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace rf {

class RigidBody;

// Axis locks of a body (bit flags), in world axes.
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

// The largest length of a body's angular velocity, radians per second. Flying debris is
// spun at up to 600 about each axis, so a spin about one axis is never cut; a spin of 600
// about all three (length 1039) is scaled down to this length.
constexpr float kMaxAngularVelocity = 1000.0f;

// v with the components on frozen position axes set to zero.
Vec3 FreezeLinear(Vec3 v, int constraints);
// w with the components on frozen rotation axes set to zero, then capped in length.
Vec3 FreezeAngular(Vec3 w, int constraints);

// The backend's record of a component. Copies of a component (templates) start without one.
struct PhysicsHandle {
    void* p = nullptr;
    PhysicsHandle() = default;
    PhysicsHandle(const PhysicsHandle&) {}
    PhysicsHandle& operator=(const PhysicsHandle&) { return *this; }
};

// A body simulated by the physics server. Colliders on its object and on descendants that
// have no body of their own belong to it. Changes of mass, useGravity, isKinematic, drag or
// angularDrag made after the body is enabled take effect after PhysicsServer::BodyChanged.
class RigidBody : public ComponentOf<RigidBody> {
public:
    float mass = 1;  // kilograms; a dynamic body needs more than 0
    bool useGravity = true;
    // Moved only by its scene object's placement (the spinning tower core), never by forces.
    bool isKinematic = false;
    int constraints = kFreezeNone;
    float drag = 0;  // velocity loses drag x dt of itself per step, 1/s
    float angularDrag = 0.05f;

    Vec3 position() const;            // the object's world position
    void SetPosition(Vec3 p);         // teleports the body and its object at once, keeps velocity
    Vec3 velocity() const;            // world units per second
    void SetVelocity(Vec3 v);         // frozen axes stay 0
    Vec3 angularVelocity() const;     // radians per second
    void SetAngularVelocity(Vec3 w);  // frozen axes stay 0; capped at kMaxAngularVelocity
    // Moves the body to p during the next physics step, so contacts on the way are found
    // and solids stop it. The velocity it had is kept. Kinematic and held bodies are placed.
    void MovePosition(Vec3 p);
    void SetConstraints(int c);

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
    void OnEnable() override;
    void OnDisable() override;

    // Backend state; owned by the physics server.
    PhysicsHandle handle;
    Vec3 velocity_, angularVelocity_;  // kept while the server has no simulated body
    bool hasMoveRequest = false;
    Vec3 moveTarget;
};

// Base of the collider shapes. Offset by center in the object's local frame; scaled by the
// object's world scale. After changing center or a shape's size at run time, call Changed.
class Collider : public Component {
public:
    Vec3 center;
    bool isTrigger = false;
    // Scene layers whose colliders this one neither touches nor reports; empty by default.
    LayerMask ignoreLayers{0};

    void SetTrigger(bool t);
    // Tells the physics server that center, the shape or ignoreLayers changed.
    void Changed();
    // The body this collider belongs to: on its object or the nearest ancestor; may be null.
    RigidBody* attachedRigidbody() const;
    // Known to the physics server: enabled and active in a scene that has one.
    bool inWorld() const { return handle.p != nullptr; }
    // World-space bounds of the shape.
    virtual Bounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // Backend state; owned by the physics server.
    PhysicsHandle handle;
};

// A sphere; a non-uniform scale uses its largest component.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    float radius = 0.5f;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
    Bounds bounds() const override;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    Vec3 size{1, 1, 1};
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
    Bounds bounds() const override;
};

// The points of a hull, shared by every copy of the collider until one of them is given new
// points (a tower holds thousands of copies of a few hulls). Reads like a const vector.
class HullPoints {
public:
    HullPoints() = default;
    HullPoints(std::vector<Vec3> v)
        : points_(std::make_shared<const std::vector<Vec3>>(std::move(v))) {}
    HullPoints(std::initializer_list<Vec3> l) : HullPoints(std::vector<Vec3>(l)) {}

    const std::vector<Vec3>& get() const { return points_ ? *points_ : Empty(); }
    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const Vec3& operator[](size_t i) const { return get()[i]; }
    std::vector<Vec3>::const_iterator begin() const { return get().begin(); }
    std::vector<Vec3>::const_iterator end() const { return get().end(); }

private:
    static const std::vector<Vec3>& Empty();
    std::shared_ptr<const std::vector<Vec3>> points_;
};
// Visits the points as a list of Vec3; they are copied only when the visitor changes them.
void Field(FieldVisitor& v, const char* name, HullPoints& points);

// Convex hull of points in the object's local frame (no margin inflation).
class ConvexCollider : public ComponentOf<ConvexCollider, Collider> {
public:
    HullPoints points;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
    Bounds bounds() const override;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;           // from the other collider towards the receiving one
    float separation = 0;  // negative while the shapes overlap
};

// What OnCollision* receives: the other side of the contact.
struct Collision {
    SceneObject* gameObject = nullptr;  // the other collider's object
    Collider* collider = nullptr;       // the other collider
    RigidBody* rigidbody = nullptr;     // the other collider's body, if any
    Collider* thisCollider = nullptr;   // the receiver's collider in this contact
    Vec3 relativeVelocity;              // the other body's velocity minus the receiver's
    std::vector<ContactPoint> contacts;
};

// A change in the touching of two colliders during one physics step, or a touch that lasts.
struct ContactEvent {
    enum class Phase { Enter, Stay, Exit };
    Phase phase = Phase::Enter;
    bool trigger = false;   // either side is a trigger: OnTrigger*, else OnCollision*
    Collider* a = nullptr;  // the side of a dynamic body
    Collider* b = nullptr;
    // Read false once the collider is destroyed; a and b must not be used then.
    std::shared_ptr<bool> lifeA, lifeB;
    std::vector<ContactPoint> contacts;  // solid pairs only; normals from b towards a
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// The physics world. The Scene calls Step once per fixed step and then hands the events it
// returned to DeliverContacts. A pair with a trigger on either side (two triggers as well)
// makes trigger events; two solids make collision events, and switching a trigger flag while
// touching gives the exit of the one kind and the entry of the other. Enter and exit are
// decided on the placement after the step: a pair touches when the shapes meet (within 0.001)
// or overlap. A collider that is disabled or destroyed leaves its pairs without an exit.
// Colliders of one body never touch each other, nor do colliders of which neither belongs to
// a dynamic body.
class PhysicsServer {
public:
    virtual ~PhysicsServer() = default;
    // Advances the world by dt seconds and appends the step's events to events: the exits
    // first, then the trigger pairs that touch after the step, then the solid ones, in an
    // order that depends only on the scene. Calls no component.
    virtual void Step(float dt, std::vector<ContactEvent>& events) = 0;
    // A scene object moved to another parent: its colliders may belong to another body now.
    virtual void OnReparent(SceneObject* obj) = 0;
    virtual void AddBody(RigidBody* b) = 0;
    virtual void RemoveBody(RigidBody* b) = 0;
    virtual void AddCollider(Collider* c) = 0;
    virtual void RemoveCollider(Collider* c) = 0;
    // Shape settings (trigger flag, size, centre) changed.
    virtual void ColliderChanged(Collider* c) = 0;
    virtual void BodyChanged(RigidBody* b) = 0;  // mass, constraints, kinematic, gravity
    // b has a new move request (MovePosition), for the next step.
    virtual void MoveRequested(RigidBody* /*b*/) {}
    virtual void SetGravity(Vec3 g) = 0;  // (0, -9.81, 0) by default

    // Reads and writes of body state.
    virtual Vec3 GetVelocity(const RigidBody* b) const = 0;
    virtual void SetVelocity(RigidBody* b, Vec3 v) = 0;
    virtual Vec3 GetAngularVelocity(const RigidBody* b) const = 0;
    virtual void SetAngularVelocity(RigidBody* b, Vec3 w) = 0;
    // The body's object has been placed at p: the simulated body follows at once.
    virtual void Teleport(RigidBody* b, Vec3 p) = 0;

    // Nearest hit along a ray, ignoring triggers unless asked; layers filter the colliders.
    // Colliders that contain the origin are not hit. Queries see the scene's placement of
    // the moment, also between steps.
    virtual bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit,
                         LayerMask layers = {}, bool hitTriggers = false) = 0;
    // Nearest hit of a sphere swept along dir. Colliders that already overlap the sphere at
    // the origin are not hit.
    virtual bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, RaycastHit& hit,
                            LayerMask layers = {}, bool hitTriggers = false) = 0;
};

// Delivers one step's events in their order, so that every backend follows one policy. Each
// event goes to the side a first (about b), then to the side b (about a): to the enabled
// components of that collider's object and then, when its body sits on an ancestor, to
// those of the body's object, as OnTrigger* or OnCollision* (Enter, Stay or Exit by the
// phase). A collision tells the receiver the other collider, its object and body, the
// receiver's own collider, the contacts with normals towards the receiver, and the velocity
// of the other body minus the receiver's as it is at the call. Callbacks may destroy,
// deactivate, re-parent or switch anything: before each call both colliders must still be
// alive and in the world and the receiving component alive, enabled and active, else the
// call is skipped (and the rest of the event once a collider is gone).
void DeliverContacts(const std::vector<ContactEvent>& events);

}  // namespace rf
