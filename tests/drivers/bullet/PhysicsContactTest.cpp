// Trigger and collision callbacks: when they arrive, to whom, with what, and what a
// callback may do to the world.
#include "drivers/bullet/BulletPhysics.h"
#include "fixtures/PhysicsFixture.h"

using namespace physics_test;

namespace {

using Shape = PhysicsFixture::Shape;

struct ShapeCase {
    const char* name;
    Shape shape;
};

class TriggerTiming : public PhysicsFixture, public ::testing::WithParamInterface<ShapeCase> {};

}  // namespace

// The ball (radius 0.5, 0.12 a step) starts with its bottom 1.47 above the trigger's top:
// after 12 steps it is 0.03 above (inside Bullet's 0.04 margin of a hull), after 13 it is
// 0.09 inside. It leaves the 1-unit trigger's bottom after step 29 (gap 0.01).
TEST_P(TriggerTiming, EntryAndExitAreReportedInTheStepTheyHappen) {
    Block("zone", {0, -0.5f, 0}, {1, 1, 1}, true, GetParam().shape);
    Ball("ball", {0, 1.97f, 0}, {0, -6, 0});
    Step(35);
    EXPECT_EQ(FirstStep("zone trigger-enter ball"), 13);
    EXPECT_EQ(FirstStep("ball trigger-enter zone"), 13);
    EXPECT_EQ(FirstStep("zone trigger-stay ball"), 14);
    EXPECT_EQ(FirstStep("zone trigger-exit ball"), 29);
    EXPECT_EQ(FirstStep("ball trigger-exit zone"), 29);
    // Every step between entry and exit reports a stay, and nothing else comes after.
    EXPECT_EQ(Of("zone").size(), 1u + (28 - 13) + 1u);
    EXPECT_NEAR(scene.Find("ball")->position().y, 1.97f - 35 * 0.12f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerTiming,
                         ::testing::Values(ShapeCase{"box", Shape::Box},
                                           ShapeCase{"sphere", Shape::Sphere},
                                           ShapeCase{"hull", Shape::Hull}),
                         [](const auto& info) { return std::string(info.param.name); });

using PhysicsContactTest = PhysicsFixture;

// Touching means the shapes meet after the step, not that Bullet still keeps a contact point
// within its 0.02 breaking distance.
TEST_F(PhysicsContactTest, CollisionEnterStayExitFollowTheDistance) {
    Block("floor", {0, -0.5f, 0}, {4, 1, 4}, false);
    SceneObject* ball = Ball("ball", {0, 0.5f + 0.01f, 0});
    Step();
    EXPECT_TRUE(log.empty()) << "0.01 apart is not touching";

    ball->Get<RigidBody>()->SetPosition({0, 0.499f, 0});
    Step(2);
    EXPECT_EQ(Of("floor"), (std::vector<std::string>{"2 floor collision-enter ball",
                                                     "3 floor collision-stay ball"}));
    EXPECT_EQ(Of("ball"), (std::vector<std::string>{"2 ball collision-enter floor",
                                                    "3 ball collision-stay floor"}));

    ball->Get<RigidBody>()->SetPosition({0, 0.51f, 0});
    Step(2);
    EXPECT_EQ(Of("floor").back(), "4 floor collision-exit ball");
    EXPECT_EQ(Of("floor").size(), 3u);

    // What each side is told about the other.
    const Collision& onBall = ball->Get<Recorder>()->collisions.front();
    EXPECT_EQ(onBall.gameObject, scene.Find("floor"));
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onBall.thisCollider, ball->Get<Collider>());
    ASSERT_FALSE(onBall.contacts.empty());
    EXPECT_NEAR(onBall.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_LE(onBall.contacts[0].separation, 1e-3f);
    EXPECT_NEAR(onBall.contacts[0].point.y, 0, 2e-3f);
    const Collision& onFloor = scene.Find("floor")->Get<Recorder>()->collisions.front();
    EXPECT_EQ(onFloor.gameObject, ball);
    EXPECT_EQ(onFloor.rigidbody, ball->Get<RigidBody>());
    EXPECT_NEAR(onFloor.contacts[0].normal.y, -1, 1e-3f);
}

// A body driven onto a solid stops on it and stays: no bounce, no drift, one entry.
TEST_F(PhysicsContactTest, BodyDrivenIntoSolidStopsWithoutDrift) {
    for (bool gravity : {false, true}) {
        SCOPED_TRACE(gravity ? "with gravity" : "without gravity");
        log.clear();
        SceneObject* floor = Block("floor", {0, -0.5f, 0}, {4, 1, 4}, false);
        SceneObject* ball = Ball("ball", {0, 1.7f, 0}, {0, -6, 0}, 0.3f);
        auto* body = ball->Get<RigidBody>();
        body->useGravity = gravity;
        physics()->BodyChanged(body);
        // It meets the floor in step 12 and never sinks into it.
        float lowest = ball->position().y;
        for (int i = 0; i < 12; ++i) {
            Step();
            lowest = std::min(lowest, ball->position().y);
        }
        EXPECT_NEAR(ball->position().y, 0.3f, 1e-3f);
        // From then on it stays where it stopped.
        float hi = lowest;
        for (int i = 0; i < 150; ++i) {
            Step();
            lowest = std::min(lowest, ball->position().y);
            hi = std::max(hi, ball->position().y);
        }
        EXPECT_GT(lowest, 0.3f - 1e-3f);
        EXPECT_LT(hi - lowest, 1e-3f);
        EXPECT_NEAR(body->velocity().y, 0, 0.25f);
        EXPECT_EQ(Of("ball collision-enter").size(), 1u);
        EXPECT_EQ(Of("ball collision-exit").size(), 0u);
        scene.DestroyImmediate(ball);
        scene.DestroyImmediate(floor);
    }
}

// The ball, free only in y like the game's, driven onto a solid's face, next to its edge,
// or just over the edge: it stops touching the solid (the edge included) and stays there.
struct LandingCase {
    const char* name;
    float offset;  // of the ball's centre beyond the solid's side face, world units
    PhysicsFixture::Shape shape;
};

class Landing : public PhysicsFixture, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, BallStopsOnFacesAndEdges) {
    const LandingCase& c = GetParam();
    // The solid's side face lies at x = 0; its top at y = 0.
    Block("wall", {-0.5f, -0.5f, 0}, {1, 1, 1}, false, c.shape);
    SceneObject* ball = Ball("ball", {c.offset, 1, 0}, {0, -6, 0}, 0.12f);
    ball->Get<RigidBody>()->SetConstraints(kFreezePositionX | kFreezePositionZ | kFreezeRotation);
    float r = 0.12f;
    bool lands = c.offset < r;
    // Where the ball's centre rests: on the face, or on the edge at distance r.
    float rest = c.offset <= 0 ? r : std::sqrt(std::max(0.0f, r * r - c.offset * c.offset));
    Step(12);
    if (!lands) {
        EXPECT_EQ(FirstStep("collision"), -1);
        EXPECT_LT(ball->position().y, 0);
        return;
    }
    int entered = FirstStep("ball collision-enter wall");
    ASSERT_NE(entered, -1);
    // It reaches the solid in the step in which it gets there: (1 - rest) / 0.12.
    EXPECT_EQ(entered, static_cast<int>(std::ceil((1 - rest) / 0.12f)));
    EXPECT_NEAR(ball->position().y, rest, 1e-3f);
    Step(50);
    EXPECT_NEAR(ball->position().y, rest, 1e-3f);
    EXPECT_EQ(Of("ball collision-exit").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, Landing,
    ::testing::Values(LandingCase{"BoxFace", -0.3f, PhysicsFixture::Shape::Box},
                      LandingCase{"HullFace", -0.3f, PhysicsFixture::Shape::Hull},
                      LandingCase{"BoxEdge", 0.03f, PhysicsFixture::Shape::Box},
                      LandingCase{"HullEdge", 0.03f, PhysicsFixture::Shape::Hull},
                      LandingCase{"HullFarEdge", 0.1f, PhysicsFixture::Shape::Hull},
                      LandingCase{"HullMiss", 0.125f, PhysicsFixture::Shape::Hull}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactTest, TriggerFlagChangesAtRunTime) {
    SceneObject* floor = Block("floor", {0, -0.5f, 0}, {4, 1, 4}, false);
    SceneObject* ball = Ball("ball", {0, 0.499f, 0});
    Step();
    ASSERT_EQ(Of("floor"), (std::vector<std::string>{"1 floor collision-enter ball"}));

    // The ball turns into a trigger: the touch is now a trigger overlap.
    ball->Get<Collider>()->SetTrigger(true);
    Step();
    EXPECT_EQ(Of("floor"), (std::vector<std::string>{"1 floor collision-enter ball",
                                                     "2 floor collision-exit ball",
                                                     "2 floor trigger-enter ball"}));
    // A trigger ball passes through the solid.
    ball->Get<RigidBody>()->SetVelocity({0, -6, 0});
    Step(10);
    EXPECT_LT(ball->position().y, -0.5f);

    // Solid again, inside the floor: the overlap is a collision, and the floor pushes it out.
    log.clear();
    ball->Get<RigidBody>()->SetPosition({0, 0.45f, 0});
    ball->Get<RigidBody>()->SetVelocity({});
    ball->Get<Collider>()->SetTrigger(false);
    Step(30);
    EXPECT_EQ(FirstStep("floor trigger-exit ball"), 13);
    EXPECT_EQ(FirstStep("floor collision-enter ball"), 13);
    EXPECT_NEAR(ball->position().y, 0.5f, 2e-3f);

    // The floor turns into a trigger under the resting ball.
    floor->Get<Collider>()->SetTrigger(true);
    ball->Get<RigidBody>()->SetVelocity({0, -6, 0});
    Step(5);
    EXPECT_LT(ball->position().y, 0.0f);
    EXPECT_NE(FirstStep("ball trigger-enter floor"), -1);
}

// A trigger ball entering a solid block reports a trigger entry to the block (a ball in
// fire mode passing a dark segment), and is not stopped.
TEST_F(PhysicsContactTest, TriggerBallEnteringSolidReportsTriggerToIt) {
    Block("wall", {0, -0.5f, 0}, {2, 1, 2}, false);
    SceneObject* ball = Ball("ball", {0, 1.0f, 0}, {0, -6, 0}, 0.5f, true);
    Step(20);
    EXPECT_EQ(FirstStep("wall trigger-enter ball"), 5);  // the bottom passes 0 in step 5
    EXPECT_EQ(FirstStep("collision"), -1);
    EXPECT_LT(ball->position().y, -1.0f);
}

// A body that passes into a trigger and reaches a solid in the same step hears of the
// trigger first, whichever of the two was made first (exits still come before both).
TEST_F(PhysicsContactTest, TriggerEventsComeBeforeCollisionsOfTheirStep) {
    for (bool solidFirst : {true, false}) {
        SCOPED_TRACE(solidFirst ? "solid made first" : "trigger made first");
        log.clear();
        step = 0;
        auto floor = [this] { return Block("floor", {0, -0.5f, 0}, {4, 1, 4}, false); };
        auto zone = [this] { return Block("zone", {0, -0.49f, 0}, {4, 1, 4}, true); };
        SceneObject* first = solidFirst ? floor() : zone();
        SceneObject* second = solidFirst ? zone() : floor();
        // Bottom 0.05 above the floor, 0.12 a step: both are reached in the first step.
        SceneObject* ball = Ball("ball", {0, 0.55f, 0}, {0, -6, 0});
        Step();
        EXPECT_EQ(Of("ball"), (std::vector<std::string>{"1 ball trigger-enter zone",
                                                        "1 ball collision-enter floor"}));
        for (SceneObject* o : {first, second, ball}) scene.DestroyImmediate(o);
    }
}

// A collider on a child without a body of its own belongs to the parent's body: it moves
// with it, and callbacks reach both the child's object and the body's.
TEST_F(PhysicsContactTest, ChildColliderBelongsToAncestorBody) {
    SceneObject* root = scene.CreateObject("root");
    root->SetPosition({0, 2, 0});
    auto* body = root->Add<RigidBody>();
    body->useGravity = false;
    Record(root);
    SceneObject* child = scene.CreateObject("child", root);
    child->SetLocalPosition({0, 0, 3});
    auto* col = child->Add<SphereCollider>();
    col->radius = 0.5f;
    Record(child);
    EXPECT_EQ(col->attachedRigidbody(), body);

    Block("zone", {0, 0, 3}, {1, 1, 1}, true);
    Block("floor", {0, -1, 3}, {2, 1, 2}, false);
    body->SetVelocity({0, -6, 0});
    Step(25);
    EXPECT_NEAR(child->position().z, 3, 1e-3f);
    EXPECT_NEAR(child->position().y, -0.5f + 0.5f, 5e-3f) << "stopped on the floor";
    EXPECT_NE(FirstStep("child trigger-enter zone"), -1);
    EXPECT_EQ(FirstStep("root trigger-enter zone"), FirstStep("child trigger-enter zone"));
    EXPECT_EQ(FirstStep("zone trigger-enter child"), FirstStep("child trigger-enter zone"));
    ASSERT_NE(FirstStep("floor collision-enter child"), -1);
    const Collision& seen = scene.Find("floor")->Get<Recorder>()->collisions.front();
    EXPECT_EQ(seen.rigidbody, body);
    EXPECT_EQ(seen.gameObject, child);
    // The centre of mass sits in the collider, three units from the body's origin: the
    // head-on stop does not set the body spinning.
    EXPECT_LT(Length(body->angularVelocity()), 1e-3f);
    EXPECT_NEAR(root->position().z, 0, 1e-3f);
}

// A scaled object scales its collider: a sphere by its largest scale component.
TEST_F(PhysicsContactTest, ObjectScaleResizesColliders) {
    Block("zone", {0, -0.5f, 0}, {1, 1, 1}, true);
    SceneObject* ball = Ball("ball", {0, 1.2f, 0});
    Step();
    EXPECT_TRUE(log.empty());
    ball->SetLocalScale({1.5f, 1, 1});  // radius 0.75: the bottom reaches 0.45
    Step();
    EXPECT_TRUE(log.empty());
    ball->SetLocalScale({1, 1, 2.5f});  // radius 1.25: the bottom reaches -0.05
    Step();
    EXPECT_EQ(Of("zone"), (std::vector<std::string>{"3 zone trigger-enter ball"}));
}

// A disabled or destroyed collider leaves its pairs without an exit; enabled again, it
// enters again.
TEST_F(PhysicsContactTest, DisabledColliderLeavesWithoutExit) {
    SceneObject* zone = Block("zone", {0, 0, 0}, {2, 2, 2}, true);
    Ball("ball", {0, 0, 0});
    Step(2);
    zone->Get<Collider>()->SetEnabled(false);
    Step(2);
    zone->Get<Collider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(Of("zone"),
              (std::vector<std::string>{"1 zone trigger-enter ball", "2 zone trigger-stay ball",
                                        "5 zone trigger-enter ball"}));
}

// Colliders that ignore each other's layers report nothing and pass through each other.
TEST_F(PhysicsContactTest, IgnoredLayersDoNotTouch) {
    SceneObject* zone = Block("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->layer = 3;
    SceneObject* wall = Block("wall", {0, -2, 0}, {2, 1, 2}, false);
    wall->layer = 3;
    SceneObject* ball = Ball("ball", {0, 0, 0}, {0, -6, 0});
    ball->Get<Collider>()->ignoreLayers = LayerMask{1u << 3};
    ball->Get<Collider>()->Changed();
    Step(30);
    EXPECT_TRUE(log.empty());
    EXPECT_LT(ball->position().y, -3.0f) << "through the wall";
    // Another ball that ignores nothing lands on the wall and is stopped by it.
    SceneObject* other = Ball("other", {3, 0, 0}, {0, -6, 0});
    wall->SetPosition({3, -2, 0});
    Step(20);
    EXPECT_NEAR(other->position().y, -1.5f + 0.5f, 2e-3f);
    EXPECT_NE(FirstStep("other collision-enter wall"), -1);
}

// A tower core with a kinematic body carries a ring of held trigger segments; however the
// core is turned, the ball dropping through reports the segment under it, and the whole
// ring costs the world two objects.
TEST_F(PhysicsContactTest, SpinningTowerReportsTheSegmentUnderTheBall) {
    SceneObject* core = scene.CreateObject("core");
    core->Add<RigidBody>()->isKinematic = true;
    SceneObject* ring = scene.CreateObject("ring", core);
    ring->SetLocalPosition({0, -1, 0});
    for (int i = 0; i < 10; ++i) {
        SceneObject* seg = scene.CreateObject("seg" + std::to_string(i), ring);
        auto* b = seg->Add<RigidBody>();
        b->constraints = kFreezeAll;
        auto* hull = seg->Add<ConvexCollider>();
        hull->points = WedgePoints(i * 36.0f, (i + 1) * 36.0f, 1, 3, 0.4f);
        hull->isTrigger = i % 2 == 0;
        Record(seg);
    }
    SceneObject* ball = Ball("ball", {0, 1, 2}, {}, 0.3f, true);  // on +z, radius 2 from the axis
    Step();
    auto* bullet = dynamic_cast<BulletPhysics*>(physics());
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->worldObjectCount(), 4)
        << "the ring's solid and trigger compounds, the ball's body and its trigger part";

    // Chosen so that the ball, 8.6 degrees wide, enters well inside one segment.
    for (float turn : {0.0f, 10.0f, 80.0f, 190.0f, 333.0f, -60.0f}) {
        SCOPED_TRACE(turn);
        log.clear();
        core->SetLocalRotation(AngleAxis(turn * kDeg2Rad, {0, 1, 0}));
        ball->Get<RigidBody>()->SetPosition({0, 1, 2});
        ball->Get<RigidBody>()->SetVelocity({0, -6, 0});
        // The core keeps turning one degree a step while the ball falls.
        int entered = -1;
        for (int i = 0; i < 15 && entered < 0; ++i) {
            core->Rotate({0, 1, 0}, 1);
            Step();
            for (const auto& l : log)
                if (l.find("trigger-enter ball") != std::string::npos) entered = std::stoi(l);
        }
        ASSERT_GT(entered, 0);
        Vec3 local = core->InverseTransformPoint(ball->position());
        float angle = std::atan2(local.x, local.z) * kRad2Deg;
        int expect = static_cast<int>(std::floor((angle < 0 ? angle + 360 : angle) / 36)) % 10;
        std::vector<std::string> seen;
        for (const auto& l : log)
            if (l.find("trigger-enter ball") != std::string::npos)
                seen.push_back(l.substr(l.find(' ') + 1));
        EXPECT_EQ(seen, (std::vector<std::string>{"seg" + std::to_string(expect) +
                                                  " trigger-enter ball"}));
        ball->Get<RigidBody>()->SetVelocity({});
        ball->Get<RigidBody>()->SetPosition({0, 5, 2});
        Step();
    }
}

// The colliders under a still core are followed when something between them and the core
// moves (the ring, the segment), not only when the core turns.
TEST_F(PhysicsContactTest, CollidersUnderAStillCoreFollowTheirOwnObjects) {
    SceneObject* core = scene.CreateObject("core");
    core->Add<RigidBody>()->isKinematic = true;
    SceneObject* ring = scene.CreateObject("ring", core);
    SceneObject* seg = Block("seg", {5, 0, 0}, {1, 1, 1}, true, Shape::Box, ring);
    seg->Add<RigidBody>()->constraints = kFreezeAll;
    Ball("ball", {0, 0, 0});
    Step(3);
    EXPECT_TRUE(Of("seg").empty());
    ring->SetLocalPosition({-5, 0, 0});  // brings the segment onto the ball
    Step();
    EXPECT_EQ(Of("seg"), (std::vector<std::string>{"4 seg trigger-enter ball"}));
    log.clear();
    Step(2);
    seg->SetLocalPosition({15, 0, 0});  // takes it off again
    Step();
    EXPECT_EQ(Of("seg"),
              (std::vector<std::string>{"5 seg trigger-stay ball", "6 seg trigger-stay ball",
                                        "7 seg trigger-exit ball"}));
}

// Callbacks may destroy, deactivate, re-parent and switch anything; the pairs whose objects
// are gone get no further calls.
struct Reaction {
    const char* name;
    std::function<void(Scene&, Recorder&, Collider* other)> act;
};

class CallbackReactions : public PhysicsFixture, public ::testing::WithParamInterface<Reaction> {};

TEST_P(CallbackReactions, ChangesFromCallbacksAreSafe) {
    // Two overlapping zones and two balls: several events in the same step.
    for (const char* zone : {"zoneA", "zoneB"}) {
        SceneObject* z = Block(zone, {0, -0.5f, 0}, {3, 1, 3}, true);
        z->Get<Recorder>()->react = [this](Recorder& self, const std::string& phase,
                                           Collider* other) {
            if (phase == "trigger-enter") GetParam().act(scene, self, other);
        };
    }
    Ball("ball1", {0, 0.7f, 0}, {0, -6, 0});
    Ball("ball2", {0.5f, 0.7f, 0}, {0, -6, 0});
    Step(30);
    EXPECT_NE(FirstStep("trigger-enter"), -1);
    // Every call reached a live, active, enabled receiver about a live, enabled collider.
    EXPECT_EQ(FirstStep("STALE"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, CallbackReactions,
    ::testing::Values(
        Reaction{"DestroyOther",
                 [](Scene& s, Recorder&, Collider* o) { s.DestroyImmediate(o->sceneObject()); }},
        Reaction{"DestroySelf",
                 [](Scene& s, Recorder& r, Collider*) { s.DestroyImmediate(r.sceneObject()); }},
        Reaction{"DestroyBoth",
                 [](Scene& s, Recorder& r, Collider* o) {
                     s.DestroyImmediate(o->sceneObject());
                     s.DestroyImmediate(r.sceneObject());
                 }},
        Reaction{"DeactivateOther",
                 [](Scene&, Recorder&, Collider* o) { o->sceneObject()->SetActive(false); }},
        Reaction{
            "DisableOwnCollider",
            [](Scene&, Recorder& r, Collider*) { r.GetComponent<Collider>()->SetEnabled(false); }},
        Reaction{"SwitchTriggers",
                 [](Scene&, Recorder& r, Collider* o) {
                     o->SetTrigger(!o->isTrigger);
                     r.GetComponent<Collider>()->SetTrigger(false);
                 }},
        Reaction{"RemoveOtherBody",
                 [](Scene&, Recorder&, Collider* o) {
                     if (RigidBody* b = o->attachedRigidbody())
                         o->sceneObject()->RemoveComponent(b);
                 }},
        Reaction{
            "ReparentOther",
            [](Scene&, Recorder& r, Collider* o) { o->sceneObject()->SetParent(r.sceneObject()); }},
        Reaction{"AddBodies",
                 [](Scene& s, Recorder& r, Collider*) {
                     if (r.sceneObject()->FindChild("spawn")) return;  // once per zone
                     SceneObject* n = s.CreateObject("spawn", r.sceneObject());
                     n->Add<RigidBody>()->SetVelocity({1, 0, 0});
                     n->Add<SphereCollider>()->radius = 0.2f;
                 }},
        Reaction{"DestroyAndRaycast",
                 [](Scene& s, Recorder& r, Collider* o) {
                     s.DestroyImmediate(o->sceneObject());
                     RaycastHit hit;
                     s.physics()->Raycast(r.sceneObject()->position() + Vec3{0, 5, 0}, {0, -1, 0},
                                          10, hit, {}, true);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactTest, DestroyedSideGetsNoCallbackForThePairThatKilledIt) {
    Block("zone", {0, -0.5f, 0}, {3, 1, 3}, true);
    SceneObject* ball = Ball("ball", {0, 0.4f, 0});
    ball->Get<Recorder>()->react = [this](Recorder&, const std::string&, Collider* other) {
        scene.DestroyImmediate(other->sceneObject());
    };
    Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"1 ball trigger-enter zone"}));
    EXPECT_EQ(scene.Find("zone"), nullptr);
}

// The same scene run twice gives the same callbacks and the same placement.
TEST(PhysicsDeterminism, SameSceneSameRun) {
    auto run = []() {
        PhysicsFixture::Shape hull = PhysicsFixture::Shape::Hull;
        struct Run : PhysicsFixture {
            void TestBody() override {}
        } f;
        for (int i = 0; i < 5; ++i)
            f.Block("b" + std::to_string(i), {i * 0.7f - 1.4f, -0.5f - i * 0.3f, 0},
                    {0.6f, 0.5f, 2}, i % 2 == 0, hull);
        for (int i = 0; i < 6; ++i) {
            SceneObject* b = f.Ball("ball" + std::to_string(i),
                                    {i * 0.45f - 1.1f, 1.5f + i * 0.2f, 0}, {0.3f, -2, 0}, 0.2f);
            b->Get<RigidBody>()->useGravity = true;
            f.physics()->BodyChanged(b->Get<RigidBody>());
        }
        f.Step(120);
        std::string out;
        for (const auto& l : f.log) out += l + "\n";
        for (int i = 0; i < 6; ++i) {
            Vec3 p = f.scene.Find("ball" + std::to_string(i))->position();
            out +=
                std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
        }
        return out;
    };
    std::string first = run();
    EXPECT_EQ(first, run());
    EXPECT_NE(first.find("collision-enter"), std::string::npos);
}
