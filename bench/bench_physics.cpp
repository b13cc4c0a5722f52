// One fixed physics step of a level's tower: 30 rings of 10 convex wedge segments (two solid,
// eight trigger per ring) held under a kinematic core, and one dynamic ball driving down
// through them. Targets: 50 us a step with the tower still, 60 us with it spinning.
//
// Measured (RelWithDebInfo, Bullet 3.24, a 15-core AMD EPYC shared with parallel builds;
// medians of 5 repetitions, bench/results/kvm15-2026-12-24-speed):
//   BM_PhysicsStep/spinning:0   5 to 7 us     (target 50)
//   BM_PhysicsStep/spinning:1   8 to 10 us    (target 60)
//   BM_PhysicsSwell             13 to 17 us   (one ring's 10 hulls resized every step)
//   BM_PhysicsSmash             33 to 43 us   (a ring freed and one built every step, with
//                                              the scene's own cost of making them; 62 to 78
//                                              while freed segments stayed in Bullet's world)
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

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

void BM_PhysicsStep(benchmark::State& state) {
    Tower t;
    bool spin = state.range(0) != 0;
    float angle = 0;
    for (auto _ : state) {
        t.Drive();
        if (spin) {
            angle += 2.0f;
            t.core->SetLocalRotation(AngleAxis(angle * kDeg2Rad, {0, 1, 0}));
        }
        t.Step();
    }
}
BENCHMARK(BM_PhysicsStep)->ArgName("spinning")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A ring swelling (its scale animated) while the tower spins: its 10 hulls are resized
// every step.
void BM_PhysicsSwell(benchmark::State& state) {
    Tower t;
    SceneObject* ring = t.core->child(0);
    float angle = 0, phase = 0;
    for (auto _ : state) {
        t.Drive();
        angle += 2.0f;
        phase += 0.2f;
        float s = 1 + 0.1f * (1 + std::sin(phase));
        ring->SetLocalScale({s, 1, s});
        t.core->SetLocalRotation(AngleAxis(angle * kDeg2Rad, {0, 1, 0}));
        t.Step();
    }
}
BENCHMARK(BM_PhysicsSwell)->Unit(benchmark::kMicrosecond);

// Worst case: a ring is smashed every step (its segments freed, flung, switched off and
// re-parented, as the game does) and filled again, with the last 30 segments in flight.
// Includes the scene's own cost of making and destroying the objects.
void BM_PhysicsSmash(benchmark::State& state) {
    Tower t;
    int next = 0;
    std::vector<std::vector<SceneObject*>> flying;
    for (auto _ : state) {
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
}
BENCHMARK(BM_PhysicsSmash)->Unit(benchmark::kMicrosecond);

}  // namespace
