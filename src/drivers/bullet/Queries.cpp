// Queries: rays and sphere sweeps against the colliders, on the scene's placement of the
// moment.
#include <algorithm>

#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

using ColliderRec = BulletPhysics::ColliderRec;

namespace bullet {

// Bullet's compound tests put the child's index in m_triangleIndex, which is how the leaf is found
// here. Returns null when the object's shape is no compound, when the result carries no shape info
// or when the index is out of range, so callers must check.
const ColliderRec* ChildOf(const btCollisionObject* o,
                           const btCollisionWorld::LocalShapeInfo* info) {
    const btCollisionShape* s = o->getCollisionShape();
    if (!s->isCompound() || !info) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(s);
    int i = info->m_triangleIndex;
    if (i < 0 || i >= compound->getNumChildShapes()) return nullptr;
    return static_cast<const ColliderRec*>(compound->getChildShape(i)->getUserPointer());
}

// Only the basis is applied, since a normal is a direction and must not pick up the object's
// position.
btVector3 WorldNormal(const btCollisionObject* o, const btVector3& n, bool inWorldSpace) {
    return inWorldSpace ? n : o->getWorldTransform().getBasis() * n;
}

}  // namespace bullet

namespace {

// The collider a ray or sweep result names when it is a hit worth keeping: in the layers
// asked for, nearer than the best so far, and not at fraction 0 (a query that starts inside a
// shape reports it there).
const ColliderRec* QueryHit(const btCollisionObject* o,
                            const btCollisionWorld::LocalShapeInfo* info, btScalar fraction,
                            btScalar closest, LayerMask layers) {
    const ColliderRec* c = ChildOf(o, info);
    // Bullet starts the closest fraction at 1, so a hit exactly at the end of the query is
    // dropped, and of two hits at the same fraction the first one reported stays.
    if (!c || fraction <= 0 || fraction >= closest ||
        !layers.Contains(c->collider->sceneObject()->layer))
        return nullptr;
    return c;
}

// The needsCollision overrides call this in place of Bullet's group and mask test. That test would
// turn away trigger parts, whose mask is 0, even when hitTriggers asks for them; here they are
// told apart by their lack of contact response.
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
        // A rejected hit leaves the closest fraction as it was, so a collider farther along, in a
        // wanted layer, can still be found.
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
        // Despite the field's name, Bullet gives a sweep's hit point in world space, so it needs
        // no transform.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

bool BulletPhysics::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit,
                            LayerMask layers, bool hitTriggers) {
    Vec3 d = Normalize(dir);
    // Written as a negated comparison so that a NaN distance is refused too. On every false return
    // hit is left untouched.
    if (d == Vec3{} || !(maxDistance > 0)) return false;
    // An infinite maxDistance becomes kFarDistance, which keeps the end point finite.
    float len = std::min(maxDistance, kFarDistance);
    // Has to come before the test, which sees only the placements held in Bullet's world.
    Refresh();
    btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
    RayCallback cb;
    cb.layers = layers;
    cb.triggers = hitTriggers;
    world_->rayTest(from, to, cb);
    if (!cb.best) return false;
    hit.collider = cb.best->collider;
    // The fraction is a share of the clamped length: with maxDistance 50, a fraction of 0.2 gives
    // 10.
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
    // This is how far the sphere's centre travels, not the distance to hit.point: a sphere of
    // radius 0.5 sent straight at a wall 10 away stops at about 9.5.
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = FromBt(cb.point);
    hit.normal = Normalize(FromBt(cb.normal));
    return true;
}

}  // namespace rf
