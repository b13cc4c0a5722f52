// Touch tests: after each step, the colliders that touch each dynamic body's parts, found
// on the placement after the motion, and what changed since the step before.
//
// Bullet finds contacts before it moves bodies, so its manifolds describe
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
#include <algorithm>
#include <utility>

#include "drivers/bullet/Records.h"

namespace rf {

using namespace bullet;

using ColliderRec = BulletPhysics::ColliderRec;

namespace bullet {

bool Ignores(const Collider* a, const Collider* b) {
    return a->ignoreLayers.Contains(b->sceneObject()->layer) ||
           b->ignoreLayers.Contains(a->sceneObject()->layer);
}

bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b) {
    if (a->getUserIndex() != kColliderShapeTag || b->getUserIndex() != kColliderShapeTag)
        return true;
    auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    return !Ignores(ra->collider, rb->collider);
}

}  // namespace bullet

// Collects the colliders touching one collision object of a dynamic body.
struct BulletPhysics::TouchCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    ContactTracker* tracker;

    TouchCallback(const btCollisionObject* s, ContactTracker* t) : self(s), tracker(t) {
        m_closestDistanceThreshold = kTouchSlop;
    }

    // mine (of self) and other touch, a trigger pair found without the exact test.
    void TriggerTouch(const ColliderRec& mine, const ColliderRec& other) {
        tracker->Add(mine.collider, mine.life, other.collider, other.life, true, nullptr);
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
        ContactPoint p{point, n, d};
        tracker->Add(a->collider, a->life, b->collider, b->life, a->trigger || b->trigger, &p);
        return 0;
    }
};

namespace {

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

}  // namespace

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
void BulletPhysics::TouchTest(btCollisionObject* a, btCollisionObject* b, TouchCallback& cb) {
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
            SphereLies look = QuickLook(sa, worldA, sb, worldB);
            if (look == SphereLies::Apart) continue;
            auto* ra = static_cast<const ColliderRec*>(sa->getUserPointer());
            auto* rb = static_cast<const ColliderRec*>(sb->getUserPointer());
            if (look == SphereLies::Touching && (ra->trigger || rb->trigger)) {
                cb.TriggerTouch(*ra, *rb);
                continue;
            }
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

// The exact test of a sphere and a hull or box is GJK, and EPA when they overlap, thousands of
// instructions; the shape's face planes settle most pairs at once: a sphere farther from some
// face plane than the touch slop does not touch, and one whose centre is inside every plane,
// or near a face and over it, touches. Both answers leave a margin (kSure) far above GJK's
// rounding, so a pair settled here is one the exact test would have settled the same way; the
// rest (near an edge or a corner), and solid pairs, whose contacts need points, take the
// exact test.
SphereLies BulletPhysics::QuickLook(const btCollisionShape* a, const btTransform& worldA,
                                    const btCollisionShape* b, const btTransform& worldB) {
    bool aSphere = a->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    bool bSphere = b->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    if (aSphere == bSphere) return SphereLies::Near;
    const btCollisionShape* other = aSphere ? b : a;
    if (other->getUserIndex() != kColliderShapeTag) return SphereLies::Near;
    auto& rec = *static_cast<ColliderRec*>(other->getUserPointer());
    if (!rec.planesKnown) {
        rec.planes = PlanesOf(*other, rec.built.points, planeCache_);
        rec.planesKnown = true;
    }
    if (rec.planes.empty()) return SphereLies::Near;
    auto* sphere = static_cast<const btSphereShape*>(aSphere ? a : b);
    const btTransform& at = aSphere ? worldB : worldA;
    btVector3 centre = at.invXform((aSphere ? worldA : worldB).getOrigin());
    return WhereSphereLies(rec.planes, centre, sphere->getRadius(), kTouchSlop, kSure);
}

}  // namespace rf
