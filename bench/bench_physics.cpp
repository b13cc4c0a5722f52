// One fixed physics step of a level's tower: 30 rings of 10 convex wedge segments (two solid,
// eight trigger per ring) held under a kinematic core, and one dynamic ball driving down
// through them. Targets: 50 us a step with the tower still, 60 us with it spinning.
//
// Measured (RelWithDebInfo, Bullet 3.24, a 15-core AMD EPYC shared with parallel builds;
// medians of 5 repetitions, bench/results/kvm15-2027-01-03-after-phys):
//   BM_PhysicsStep/spinning:0   1.2 us        (target 50)
//   BM_PhysicsStep/spinning:1   3.0 us        (target 60)
//   BM_PhysicsSwell             6.5 us        (one ring's 10 hulls resized every step)
//   BM_PhysicsSmash             19 us         (a ring freed and one built every step, with
//                                              the scene's own cost of making them)
//
// The anchor pair: the same scene written directly against Bullet (BM_AnchorBullet) beside
// our physics running it (BM_AnchorOurs), with one ball script for both: the ball bounces
// (its height written every step from the bounce curve) and drives down at 6 units a second
// in turns, the tower turning 2 degrees a step or still. The Bullet side is what a careful
// program would write: the same 14-point hulls with margin 0, the solid wedges in one static
// compound and the triggers in another (no contact response, static group, so static pairs
// are never tested), stepSimulation(0.02, 0, 0.02), and the touching wedges read from
// Bullet's own manifolds (a point at distance <= 0) and compared with the step before into
// entries and exits. Both count the entries they report (counter "entries"). Figures and the
// ratio: bench/results/README.md.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "drivers/bullet/Bullet.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace {

using namespace rf;

constexpr int kRings = 30;
constexpr int kSegments = 10;
constexpr float kRingGap = 0.8f;
constexpr float kBallStart = 1.0f;

std::vector<Vec3> Wedge(float a0, float a1) {
    std::vector<Vec3> out;
    for (float y : {0.0f, 0.3f}) {
        for (float a : {a0, a1}) out.push_back({std::sin(a * kDeg2Rad), y, std::cos(a * kDeg2Rad)});
        for (int i = 0; i <= 4; ++i) {
            float a = (a0 + (a1 - a0) * i / 4.0f) * kDeg2Rad;
            out.push_back({3 * std::sin(a), y, 3 * std::cos(a)});
        }
    }
    return out;
}

struct Tower {
    Scene scene;
    SceneObject* core = nullptr;
    RigidBody* ball = nullptr;
    std::vector<ContactEvent> events;

    Tower() {
        scene.SetPhysics(CreateBulletPhysics());
        core = scene.CreateObject("core");
        core->Add<RigidBody>()->isKinematic = true;
        for (int r = 0; r < kRings; ++r) {
            SceneObject* ring = scene.CreateObject("ring" + std::to_string(r), core);
            ring->SetLocalPosition({0, -r * kRingGap, 0});
            Fill(ring);
        }
        SceneObject* b = scene.CreateObject("ball");
        ball = b->Add<RigidBody>();
        ball->useGravity = false;
        ball->constraints = kFreezeRotation;
        b->Add<SphereCollider>()->radius = 0.25f;
        Reset();
        Step();
    }

    // One physics step, its events dropped (nothing here listens).
    void Step() {
        events.clear();
        scene.physics()->Step(0.02f, events);
    }

    void Fill(SceneObject* ring) {
        for (int s = 0; s < kSegments; ++s) {
            SceneObject* seg = scene.CreateObject("seg", ring);
            seg->Add<RigidBody>()->constraints = kFreezeAll;
            auto* hull = seg->Add<ConvexCollider>();
            hull->points = Wedge(s * 36.0f, (s + 1) * 36.0f);
            hull->isTrigger = s != 3 && s != 7;
        }
    }

    // The ball above segment 0 of every ring (trigger), 2 units from the axis.
    void Reset() {
        ball->SetPosition({2 * std::sin(18 * kDeg2Rad), kBallStart, 2 * std::cos(18 * kDeg2Rad)});
    }

    void Drive() {
        ball->SetVelocity({0, -6, 0});
        if (ball->position().y < -kRings * kRingGap - 1) Reset();
    }
};

// The body of each benchmark's loop is a function of its own, not inlined, so that callgrind
// counts the instructions of one round (its inclusive cost over its calls).
[[gnu::noinline]] void StepOnce(Tower& t, bool spin, float& angle) {
    t.Drive();
    if (spin) {
        angle += 2.0f;
        t.core->SetLocalRotation(AngleAxis(angle * kDeg2Rad, {0, 1, 0}));
    }
    t.Step();
}

void BM_PhysicsStep(benchmark::State& state) {
    Tower t;
    bool spin = state.range(0) != 0;
    float angle = 0;
    for (auto _ : state) StepOnce(t, spin, angle);
}
BENCHMARK(BM_PhysicsStep)->ArgName("spinning")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A ring swelling (its scale animated) while the tower spins: its 10 hulls are resized
// every step.
[[gnu::noinline]] void SwellOnce(Tower& t, SceneObject* ring, float& angle, float& phase) {
    t.Drive();
    angle += 2.0f;
    phase += 0.2f;
    float s = 1 + 0.1f * (1 + std::sin(phase));
    ring->SetLocalScale({s, 1, s});
    t.core->SetLocalRotation(AngleAxis(angle * kDeg2Rad, {0, 1, 0}));
    t.Step();
}

void BM_PhysicsSwell(benchmark::State& state) {
    Tower t;
    SceneObject* ring = t.core->child(0);
    float angle = 0, phase = 0;
    for (auto _ : state) SwellOnce(t, ring, angle, phase);
}
BENCHMARK(BM_PhysicsSwell)->Unit(benchmark::kMicrosecond);

// Worst case: a ring is smashed every step (its segments freed, flung, switched off and
// re-parented, as the game does) and filled again, with the last 30 segments in flight.
// Includes the scene's own cost of making and destroying the objects.
[[gnu::noinline]] void SmashOnce(Tower& t, int& next,
                                 std::vector<std::vector<SceneObject*>>& flying) {
    if (flying.size() == 3) {
        for (SceneObject* seg : flying.front()) t.scene.DestroyImmediate(seg);
        flying.erase(flying.begin());
    }
    SceneObject* ring = t.core->child(next);
    next = (next + 1) % kRings;
    flying.emplace_back();
    while (ring->childCount() > 0) {
        SceneObject* seg = ring->child(0);
        auto* body = seg->Get<RigidBody>();
        body->SetConstraints(kFreezeNone);
        body->SetVelocity({8, 8, 8});
        body->SetAngularVelocity({300, -200, 100});
        seg->Get<Collider>()->SetEnabled(false);
        seg->SetParent(nullptr);
        flying.back().push_back(seg);
    }
    t.Fill(ring);
    t.Drive();
    t.Step();
}

void BM_PhysicsSmash(benchmark::State& state) {
    Tower t;
    int next = 0;
    std::vector<std::vector<SceneObject*>> flying;
    for (auto _ : state) SmashOnce(t, next, flying);
}
BENCHMARK(BM_PhysicsSmash)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the anchor pair

constexpr float kStep = 0.02f;
constexpr float kBallRadius = 0.25f;
constexpr float kBallAngle = 18;  // degrees: above segment 0, a trigger
constexpr int kBounceSteps = 26;  // about one bounce (pi/6 s)
constexpr int kDriveSteps = 20;   // 2.4 units down: three rings

bool IsSolid(int segment) {
    return segment == 3 || segment == 7;
}

// What the ball does this step, the same for both sides: bounce (height written, no velocity)
// or drive down at 6 units a second. After each drive the bounce starts where the ball is;
// below the tower it starts again at the top.
class BallScript {
public:
    struct Move {
        bool drive = false;
        float height = 0;  // while bouncing
    };
    // y: the ball's height before this step.
    Move Next(float y) {
        int phase = step_++ % (kBounceSteps + kDriveSteps);
        if (phase == 0) {
            base_ = y < -kRings * kRingGap - 1 ? kBallStart : y;
        }
        if (phase >= kBounceSteps) return {true, 0};
        float t = phase * kStep;
        return {false, base_ + 1.1f * std::fabs(std::sin(6 * t))};
    }

private:
    int step_ = 0;
    float base_ = kBallStart;
};

Vec3 BallPlace(float y) {
    return {2 * std::sin(kBallAngle * kDeg2Rad), y, 2 * std::cos(kBallAngle * kDeg2Rad)};
}

// The scene in Bullet alone.
struct BulletTower {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btConvexHullShape>> hulls;  // one per segment angle
    btCompoundShape solidShape, triggerShape;
    btCollisionObject solids, triggers;
    btSphereShape ballShape{kBallRadius};
    std::unique_ptr<btRigidBody> ball;
    std::vector<int> touching, before, entries, exits;  // wedge numbers: ring x 10 + segment
    std::vector<int> solidWedge, triggerWedge;          // of each compound child
    BallScript script;

    BulletTower() {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);  // only the tower and the ball move
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_splitImpulse = 1;  // a ball driven onto a solid stops there, without drift
        info.m_splitImpulsePenetrationThreshold = 0;
        for (int s = 0; s < kSegments; ++s) {
            std::vector<Vec3> points = Wedge(s * 36.0f, (s + 1) * 36.0f);
            auto hull = std::make_unique<btConvexHullShape>(&points[0].x, int(points.size()),
                                                            int(sizeof(Vec3)));
            hull->setMargin(0);
            hulls.push_back(std::move(hull));
        }
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                btTransform at(btQuaternion::getIdentity(), btVector3(0, -r * kRingGap, 0));
                bool solid = IsSolid(s);
                (solid ? solidShape : triggerShape).addChildShape(at, hulls[s].get());
                (solid ? solidWedge : triggerWedge).push_back(r * kSegments + s);
            }
        solids.setCollisionShape(&solidShape);
        solids.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        triggers.setCollisionShape(&triggerShape);
        triggers.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
        int others = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
        world.addCollisionObject(&solids, btBroadphaseProxy::StaticFilter, others);
        world.addCollisionObject(&triggers, btBroadphaseProxy::StaticFilter, others);
        btVector3 inertia(0, 0, 0);
        ballShape.calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &ballShape, inertia);
        ball = std::make_unique<btRigidBody>(ci);
        ball->setActivationState(DISABLE_DEACTIVATION);
        ball->setGravity({0, 0, 0});
        ball->setFlags(ball->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        ball->setLinearFactor({0, 1, 0});
        ball->setAngularFactor(0);
        world.addRigidBody(ball.get());
        Place(kBallStart);
    }

    void Place(float y) {
        Vec3 p = BallPlace(y);
        ball->setCenterOfMassTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        ball->setLinearVelocity({0, 0, 0});
        world.updateSingleAabb(ball.get());
    }

    void Turn(float degrees) {
        btTransform t(btQuaternion(btVector3(0, 1, 0), degrees * kDeg2Rad));
        for (btCollisionObject* o : {&solids, &triggers}) {
            o->setWorldTransform(t);
            world.updateSingleAabb(o);
        }
    }

    // The wedges the ball touches, from Bullet's manifolds, against the step before.
    void Contacts() {
        std::swap(before, touching);
        touching.clear();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool towerFirst = m->getBody0() != ball.get();
            const btCollisionObject* tower = towerFirst ? m->getBody0() : m->getBody1();
            const std::vector<int>& wedge = tower == &solids ? solidWedge : triggerWedge;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() > 0) continue;
                touching.push_back(wedge[towerFirst ? p.m_index0 : p.m_index1]);
                break;
            }
        }
        std::sort(touching.begin(), touching.end());
        touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
        entries.clear();
        exits.clear();
        std::set_difference(touching.begin(), touching.end(), before.begin(), before.end(),
                            std::back_inserter(entries));
        std::set_difference(before.begin(), before.end(), touching.begin(), touching.end(),
                            std::back_inserter(exits));
    }

    // One step; returns the entries it reported. Not inlined, so that callgrind counts the
    // instructions of a step (its inclusive cost over its calls).
    [[gnu::noinline]] size_t Step(float degrees, bool spin) {
        BallScript::Move move = script.Next(ball->getCenterOfMassPosition().y());
        if (move.drive)
            ball->setLinearVelocity({0, -6, 0});
        else
            Place(move.height);
        if (spin) Turn(degrees);
        world.stepSimulation(kStep, 0, kStep);
        Contacts();
        return entries.size();
    }
};

// The same scene through our physics: a kinematic core with the rings' held segments.
struct OurTower {
    Tower tower;
    BallScript script;

    OurTower() {
        tower.ball->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
        tower.ball->sceneObject()->Get<SphereCollider>()->radius = kBallRadius;
        tower.ball->SetPosition(BallPlace(kBallStart));
        tower.ball->SetVelocity({});
        tower.Step();
    }

    [[gnu::noinline]] size_t Step(float degrees, bool spin) {
        BallScript::Move move = script.Next(tower.ball->position().y);
        if (move.drive) {
            tower.ball->SetVelocity({0, -6, 0});
        } else {
            tower.ball->SetPosition(BallPlace(move.height));
            tower.ball->SetVelocity({});
        }
        if (spin) tower.core->SetLocalRotation(AngleAxis(degrees * kDeg2Rad, {0, 1, 0}));
        tower.Step();
        size_t entries = 0;
        for (const ContactEvent& e : tower.events) entries += e.phase == ContactEvent::Phase::Enter;
        return entries;
    }
};

template <class T>
void AnchorPair(benchmark::State& state) {
    T t;
    bool spin = state.range(0) != 0;
    float angle = 0;
    size_t entries = 0;
    for (auto _ : state) {
        if (spin) angle = std::fmod(angle + 2.0f, 360.0f);
        entries += t.Step(angle, spin);
    }
    state.counters["entries"] =
        benchmark::Counter(double(entries), benchmark::Counter::kAvgIterations);
}

void BM_AnchorBullet(benchmark::State& state) {
    AnchorPair<BulletTower>(state);
}
void BM_AnchorOurs(benchmark::State& state) {
    AnchorPair<OurTower>(state);
}
BENCHMARK(BM_AnchorBullet)->ArgName("spinning")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnchorOurs)->ArgName("spinning")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
