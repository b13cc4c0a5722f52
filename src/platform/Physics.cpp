/*
 * Implements the body and collider components on top of whichever physics server the scene holds,
 * and hands the contacts of a step to game code. A component finds the server through its scene
 * object; while it has a record there (handle.p), calls are forwarded and velocities are read back
 * from the server, otherwise the component's own fields hold the values. Enabling and disabling
 * add and remove that record. The shapes check their own settings and work out world bounds from
 * local points. After a step, DeliverContacts walks the events and calls both sides, testing again
 * before each call that the colliders still exist.
 */
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"
#include "platform/Scene.h"

namespace rf {

RF_COMPONENT(RigidBody);
RF_COMPONENT(SphereCollider);
RF_COMPONENT(BoxCollider);
RF_COMPONENT(ConvexCollider);

namespace {

// The server that simulates c, or null for templates and scenes without physics.
PhysicsServer* ServerOf(const Component& c) {
    SceneObject* o = c.sceneObject();
    if (!o || o->isTemplate() || !o->scene()) return nullptr;
    return o->scene()->physics();
}

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An int field for a layer mask, so content can name it.
void MaskField(FieldVisitor& v, const char* name, LayerMask& m) {
    // The mask passes through the visitor as a signed int with the same 32 bits, so a mask with
    // every layer set shows as -1 and turns back into the full mask.
    int bits = static_cast<int>(m.value);
    Field(v, name, bits);
    m.value = static_cast<uint32_t>(bits);
}

// Every point is transformed before the box grows around it, so a rotated or mirrored object still
// gets an enclosing axis-aligned box. With no points the result is a box of zero size at the
// object's position.
Bounds BoundsOf(const SceneObject* o, const std::vector<Vec3>& local) {
    if (local.empty()) return {o->position(), {}};
    const Mat4& m = o->localToWorld();
    Vec3 first = m.MultiplyPoint3x4(local[0]);
    Bounds b{first, {}};
    for (size_t i = 1; i < local.size(); ++i) b.Encapsulate(m.MultiplyPoint3x4(local[i]));
    return b;
}

}  // namespace

Vec3 FreezeLinear(Vec3 v, int c) {
    if (c & kFreezePositionX) v.x = 0;
    if (c & kFreezePositionY) v.y = 0;
    if (c & kFreezePositionZ) v.z = 0;
    return v;
}

Vec3 FreezeAngular(Vec3 w, int c) {
    if (c & kFreezeRotationX) w.x = 0;
    if (c & kFreezeRotationY) w.y = 0;
    if (c & kFreezeRotationZ) w.z = 0;
    // Measured after the frozen axes are cleared, so a locked component never uses up part of the
    // cap. Scaling the whole vector keeps the spin axis: 600 about all three axes has length 1039
    // and becomes about 577 about each.
    float len = Length(w);
    if (len > kMaxAngularVelocity) w = w * (kMaxAngularVelocity / len);
    return w;
}

// ---------------------------------------------------------------- RigidBody

Vec3 RigidBody::position() const {
    return sceneObject() ? sceneObject()->position() : Vec3{};
}

void RigidBody::SetPosition(Vec3 p) {
    if (!sceneObject()) return;
    sceneObject()->SetPosition(p);
    if (PhysicsServer* s = ServerOf(*this); s && handle.p) s->Teleport(this, p);
}

Vec3 RigidBody::velocity() const {
    // The stored velocity_ may lag behind the simulation, so it answers only while the server has
    // no record of this body.
    if (PhysicsServer* s = ServerOf(*this); s && handle.p) return s->GetVelocity(this);
    return velocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
    velocity_ = FreezeLinear(v, constraints);
    if (PhysicsServer* s = ServerOf(*this); s && handle.p) s->SetVelocity(this, velocity_);
}

Vec3 RigidBody::angularVelocity() const {
    if (PhysicsServer* s = ServerOf(*this); s && handle.p) return s->GetAngularVelocity(this);
    return angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = FreezeAngular(w, constraints);
    if (PhysicsServer* s = ServerOf(*this); s && handle.p)
        s->SetAngularVelocity(this, angularVelocity_);
}

void RigidBody::MovePosition(Vec3 p) {
    // The target is stored before the server is told, so it can be read from within MoveRequested.
    // Without a record in a server the request just stays in these fields.
    hasMoveRequest = true;
    moveTarget = p;
    if (PhysicsServer* s = ServerOf(*this); s && handle.p) s->MoveRequested(this);
}

void RigidBody::SetConstraints(int c) {
    PhysicsServer* s = ServerOf(*this);
    // Keep what the body is doing now: the server reads these when the body changes mode.
    if (s && handle.p) {
        velocity_ = s->GetVelocity(this);
        angularVelocity_ = s->GetAngularVelocity(this);
    }
    // Bits outside the freeze set are dropped (127 becomes 126), which keeps Validate's rule true.
    // The new locks must be in place before the velocities are filtered, and BodyChanged comes
    // last so the server finds all three fields updated. Speed lost to a lock does not return when
    // the axis is freed later.
    constraints = c & kFreezeAll;
    velocity_ = FreezeLinear(velocity_, constraints);
    angularVelocity_ = FreezeAngular(angularVelocity_, constraints);
    if (s && handle.p) s->BodyChanged(this);
}

void RigidBody::Fields(FieldVisitor& v) {
    Field(v, "mass", mass);
    Field(v, "useGravity", useGravity);
    Field(v, "isKinematic", isKinematic);
    Field(v, "constraints", constraints);
    Field(v, "drag", drag);
    Field(v, "angularDrag", angularDrag);
}

std::string RigidBody::Validate() const {
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too; the drag test below relies on the same form.
    if (!(mass > 0) || !std::isfinite(mass)) return "mass must be a number above 0";
    if (constraints & ~kFreezeAll)
        return "constraints may only hold the freeze bits 2 to 64 (126 freezes all)";
    if (!(drag >= 0) || !(angularDrag >= 0)) return "drag and angularDrag must not be negative";
    return {};
}

void RigidBody::OnEnable() {
    if (PhysicsServer* s = ServerOf(*this)) s->AddBody(this);
}

void RigidBody::OnDisable() {
    if (PhysicsServer* s = ServerOf(*this)) s->RemoveBody(this);
}

// ---------------------------------------------------------------- Collider

void Collider::SetTrigger(bool t) {
    if (isTrigger == t) return;
    isTrigger = t;
    Changed();
}

void Collider::Changed() {
    if (PhysicsServer* s = ServerOf(*this); s && handle.p) s->ColliderChanged(this);
}

RigidBody* Collider::attachedRigidbody() const {
    // Searched anew on each call, starting at the collider's own object. A disabled or destroyed
    // body is passed over, so the collider then counts towards the next enabled body further up,
    // or none.
    for (SceneObject* o = sceneObject(); o; o = o->parent())
        for (size_t i = 0; i < o->componentCount(); ++i)
            if (auto* b = ComponentCast<RigidBody>(o->component(i));
                b && b->enabled() && !b->IsDestroyed())
                return b;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsServer* s = ServerOf(*this)) s->AddCollider(this);
}

void Collider::OnDisable() {
    if (PhysicsServer* s = ServerOf(*this)) s->RemoveCollider(this);
}

void Collider::Fields(FieldVisitor& v) {
    Field(v, "center", center);
    Field(v, "isTrigger", isTrigger);
    MaskField(v, "ignoreLayers", ignoreLayers);
}

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "radius", radius);
}

std::string SphereCollider::Validate() const {
    if (!(radius > 0) || !std::isfinite(radius)) return "radius must be a number above 0";
    if (!Finite(center)) return "center must be finite";
    return {};
}

Bounds SphereCollider::bounds() const {
    const SceneObject* o = sceneObject();
    Vec3 s = o->lossyScale();
    // Absolute values keep a mirrored object's radius positive: radius 0.5 under scale (1, -3, 2)
    // gives 1.5.
    float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return {o->TransformPoint(center), {r, r, r}};
}

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "size", size);
}

std::string BoxCollider::Validate() const {
    if (!(size.x > 0 && size.y > 0 && size.z > 0) || !Finite(size))
        return "every component of size must be above 0";
    if (!Finite(center)) return "center must be finite";
    return {};
}

Bounds BoxCollider::bounds() const {
    std::vector<Vec3> corners;
    Vec3 h = size * 0.5f;
    // The three low bits of i pick the sign on x, y and z, which yields each corner once; i = 5
    // (binary 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corners.push_back(center +
                          Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    return BoundsOf(sceneObject(), corners);
}

const std::vector<Vec3>& HullPoints::Empty() {
    // One list that lives until the program ends, so get() can return a reference even when no
    // points were ever set.
    static const std::vector<Vec3> empty;
    return empty;
}

void Field(FieldVisitor& v, const char* name, HullPoints& points) {
    // The visitor may change count in BeginList, as when a list of another length is read in. When
    // it returns false the points stay as they are.
    size_t count = points.size();
    if (!v.BeginList(name, count)) return;
    std::vector<Vec3> fresh;
    bool changed = count != points.size();
    // A new length means a new list, starting from the old points that still fit: going from 4 to
    // 6 copies 4 and the loop adds two, going from 4 to 3 copies 3.
    if (changed) fresh.assign(points.begin(), points.begin() + std::min(count, points.size()));
    for (size_t i = 0; i < count; ++i) {
        Vec3 e = i < points.size() ? points[i] : Vec3{};
        v.Value(nullptr, e);
        // With the length unchanged, the first differing point triggers the copy. A visitor that
        // only reads never gets here, so the copies of a collider go on sharing one list.
        if (!changed && !(e == points[i])) {
            changed = true;
            fresh = points.get();
        }
        if (changed) {
            if (fresh.size() <= i) fresh.resize(i + 1);
            fresh[i] = e;
        }
    }
    v.EndList();
    if (changed) points = HullPoints(std::move(fresh));
}

void ConvexCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "points", points);
}

std::string ConvexCollider::Validate() const {
    if (points.size() < 4) return "points needs at least 4 points to enclose a volume";
    for (Vec3 p : points)
        if (!Finite(p)) return "points must be finite";
    if (!Finite(center)) return "center must be finite";
    // Some four of the points must span a volume; flat or collinear sets make no solid.
    Bounds b{points[0], {}};
    for (Vec3 p : points) b.Encapsulate(p);
    // Half the longest side of the box around the points, with a floor that keeps the threshold
    // below above zero even when all points coincide.
    float scale = std::max({b.extents.x, b.extents.y, b.extents.z, 1e-6f});
    Vec3 a = points[0];
    // Take the point farthest from a, then the one farthest from the line through those two, then
    // the greatest distance from the plane of the three. For the corners 0, x, y and z of a unit
    // tetrahedron, ab is (1, 0, 0), best is (0, 0, 1) and volume is 1.
    size_t far = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (Distance(points[i], a) > Distance(points[far], a)) far = i;
    Vec3 ab = points[far] - a;
    Vec3 best;
    for (Vec3 p : points)
        if (Length(Cross(ab, p - a)) > Length(best)) best = Cross(ab, p - a);
    float volume = 0;
    for (Vec3 p : points) volume = std::max(volume, std::fabs(Dot(best, p - a)));
    // The value is six times a tetrahedron's volume, so the limit grows with the cube of the size
    // and a tiny but solid hull still passes. Collinear points leave best at zero and fail here as
    // well.
    if (volume <= 1e-6f * scale * scale * scale) return "points all lie in one plane";
    return {};
}

Bounds ConvexCollider::bounds() const {
    std::vector<Vec3> local;
    local.reserve(points.size());
    // The centre is added in local space, so the object's rotation and scale apply to the offset
    // too.
    for (Vec3 p : points) local.push_back(p + center);
    return BoundsOf(sceneObject(), local);
}

// ---------------------------------------------------------------- contact delivery

namespace {

bool Live(const Collider* c, const std::shared_ptr<bool>& life) {
    // The order matters: the life token is read first, and c is touched only if that says it still
    // exists. A missing token counts as dead.
    return life && *life && c->inWorld();
}

// One side of an event: the receiver's collider me, told about other.
void DeliverSide(const ContactEvent& e, Collider* me, Collider* other, bool flipNormals) {
    auto live = [&e] { return Live(e.a, e.lifeA) && Live(e.b, e.lifeB); };
    SceneObject* own = me->sceneObject();
    RigidBody* body = me->attachedRigidbody();
    // Left null when the body sits on the collider's own object, or its components would be called
    // twice.
    SceneObject* bodyObj = body && body->sceneObject() != own ? body->sceneObject() : nullptr;
    Collision info;
    if (!e.trigger) {
        info.gameObject = other->sceneObject();
        info.collider = other;
        info.rigidbody = other->attachedRigidbody();
        info.thisCollider = me;
        auto velocityOf = [](const RigidBody* b) { return b ? b->velocity() : Vec3{}; };
        info.relativeVelocity = velocityOf(info.rigidbody) - velocityOf(body);
        // This is a copy, so flipping the normals for side b leaves the event itself unchanged.
        info.contacts = e.contacts;
        if (flipNormals)
            for (ContactPoint& c : info.contacts) c.normal = -c.normal;
    }
    std::vector<std::pair<Component*, std::shared_ptr<bool>>> comps;
    for (SceneObject* target : {own, bodyObj}) {
        if (!target || target->IsDestroyed()) continue;
        // The list can change under the calls: take it first, check each before use.
        comps.clear();
        for (size_t i = 0; i < target->componentCount(); ++i)
            comps.emplace_back(target->component(i), target->component(i)->LifeToken());
        for (auto& [comp, life] : comps) {
            // A dead or disabled component is skipped on its own, while a lost collider ends this
            // whole side, since other and info point at it.
            if (!*life || !comp->isActiveAndEnabled()) continue;
            if (!live()) return;
            using Phase = ContactEvent::Phase;
            if (e.trigger) {
                if (e.phase == Phase::Enter)
                    comp->OnTriggerEnter(other);
                else if (e.phase == Phase::Stay)
                    comp->OnTriggerStay(other);
                else
                    comp->OnTriggerExit(other);
            } else {
                if (e.phase == Phase::Enter)
                    comp->OnCollisionEnter(info);
                else if (e.phase == Phase::Stay)
                    comp->OnCollisionStay(info);
                else
                    comp->OnCollisionExit(info);
            }
        }
    }
}

}  // namespace

void DeliverContacts(const std::vector<ContactEvent>& events) {
    // The list is walked by reference while game code runs, so callbacks must not add to or clear
    // it.
    for (const ContactEvent& e : events) {
        if (!Live(e.a, e.lifeA) || !Live(e.b, e.lifeB)) continue;
        DeliverSide(e, e.a, e.b, false);
        // Callbacks on side a may have destroyed or disabled either collider, so both are tested
        // again before side b is looked at.
        if (!Live(e.a, e.lifeA) || !Live(e.b, e.lifeB)) continue;
        DeliverSide(e, e.b, e.a, true);
    }
}

}  // namespace rf
