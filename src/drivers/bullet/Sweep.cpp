// Sweeps: each moving body is swept ahead against the solids before the step, so that it
// stops where it meets one instead of sinking into it.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

namespace {

using ColliderRec = BulletPhysics::ColliderRec;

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

}  // namespace rf
