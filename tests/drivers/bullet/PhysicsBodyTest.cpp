// Rigid bodies: constraints, move requests, velocity limits, the switch from held to free,
// and the components' rules for content.
#include "drivers/bullet/BulletPhysics.h"
#include "fixtures/PhysicsFixture.h"
#include "platform/Registry.h"

using namespace physics_test;

namespace {

struct ConstraintCase {
    const char* name;
    int constraints;
    Vec3 velocity, spin;
    Vec3 moves;  // 1 on the axes along which the body must move
    bool turns;  // the body must turn
};

class ConstraintHold : public PhysicsFixture,
                       public ::testing::WithParamInterface<ConstraintCase> {};

}  // namespace

TEST_P(ConstraintHold, FrozenAxesStayPut) {
    const ConstraintCase& c = GetParam();
    SceneObject* o = Ball("ball", {1, 2, 3});
    auto* body = o->Get<RigidBody>();
    body->useGravity = true;
    body->SetConstraints(c.constraints);
    body->SetVelocity(c.velocity);
    body->SetAngularVelocity(c.spin);
    Vec3 p0 = o->position();
    Quat r0 = o->rotation();
    Step(10);
    Vec3 d = o->position() - p0;
    for (int axis = 0; axis < 3; ++axis) {
        if (c.moves[axis] > 0)
            EXPECT_GT(std::fabs(d[axis]), 0.05f) << "axis " << axis;
        else
            EXPECT_EQ(o->position()[axis], p0[axis]) << "axis " << axis;
    }
    Quat r = o->rotation();
    float turned = 1 - std::fabs(r.x * r0.x + r.y * r0.y + r.z * r0.z + r.w * r0.w);
    if (c.turns)
        EXPECT_GT(turned, 1e-3f);
    else
        EXPECT_LT(turned, 1e-6f);
    for (int axis = 0; axis < 3; ++axis) {
        if (c.constraints & (kFreezePositionX << axis)) {
            EXPECT_EQ(body->velocity()[axis], 0);
        }
        if (c.constraints & (kFreezeRotationX << axis)) {
            EXPECT_EQ(body->angularVelocity()[axis], 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConstraintHold,
    ::testing::Values(ConstraintCase{"Free", kFreezeNone, {3, 0, 3}, {0, 5, 0}, {1, 1, 1}, true},
                      ConstraintCase{"OnlyFalls",
                                     kFreezePositionX | kFreezePositionZ | kFreezeRotation,
                                     {3, 0, 3},
                                     {5, 5, 5},
                                     {0, 1, 0},
                                     false},
                      ConstraintCase{"NoFall", kFreezePositionY, {3, 0, 0}, {}, {1, 0, 0}, false},
                      ConstraintCase{"SpinsAboutYOnly",
                                     kFreezePosition | kFreezeRotationX | kFreezeRotationZ,
                                     {1, 1, 1},
                                     {4, 4, 4},
                                     {0, 0, 0},
                                     true},
                      ConstraintCase{"Held", kFreezeAll, {8, 8, 8}, {9, 9, 9}, {0, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

using PhysicsBodyTest = PhysicsFixture;

// A held body is a solid that follows its object: a ball driven onto it stops.
TEST_F(PhysicsBodyTest, HeldBodyIsSolidAndFollowsItsObject) {
    SceneObject* plate = scene.CreateObject("plate");
    plate->SetPosition({0, -0.5f, 0});
    plate->Add<RigidBody>()->SetConstraints(kFreezeAll);
    plate->Add<BoxCollider>()->size = {4, 1, 4};
    SceneObject* ball = Ball("ball", {0, 2, 0}, {0, -6, 0});
    Step(30);
    EXPECT_NEAR(ball->position().y, 0.5f, 2e-3f);
    plate->SetPosition({0, -0.2f, 0});  // the plate moves up into the ball: it is pushed out
    Step(40);
    EXPECT_NEAR(ball->position().y, 0.8f, 2e-3f);
    EXPECT_NEAR(plate->position().y, -0.2f, 1e-6f);
}

TEST_F(PhysicsBodyTest, MovePositionIsCarriedOutAtTheNextStep) {
    SceneObject* ball = Ball("ball", {0, 0, 0}, {0, -6, 0});
    auto* body = ball->Get<RigidBody>();
    body->MovePosition({1, 2, 3});
    EXPECT_EQ(ball->position(), (Vec3{0, 0, 0}));
    Step();
    EXPECT_NEAR(Distance(ball->position(), {1, 2, 3}), 0, 1e-4f);
    EXPECT_NEAR(body->velocity().y, -6, 1e-4f) << "the velocity it had is kept";
    Step();
    EXPECT_NEAR(ball->position().y, 2 - 0.12f, 1e-4f);
}

// A move is a motion, not a jump: a solid on the way stops it, and the touch is reported in
// the same step (the ball glides back onto a ring).
TEST_F(PhysicsBodyTest, MovePositionIsStoppedBySolidsOnTheWay) {
    Block("wall", {0, -0.5f, 0}, {4, 1, 4}, false);
    SceneObject* ball = Ball("ball", {0, 1.5f, 0});
    ball->Get<RigidBody>()->MovePosition({0, -2, 0});
    Step();
    EXPECT_NEAR(ball->position().y, 0.5f, 2e-3f);
    EXPECT_EQ(Of("ball"), (std::vector<std::string>{"1 ball collision-enter wall"}));
}

TEST_F(PhysicsBodyTest, KinematicAndHeldBodiesArePlacedByMoveRequests) {
    SceneObject* k = scene.CreateObject("k");
    auto* kb = k->Add<RigidBody>();
    kb->isKinematic = true;
    k->Add<BoxCollider>();
    SceneObject* h = scene.CreateObject("h");
    auto* hb = h->Add<RigidBody>();
    hb->constraints = kFreezeAll;
    h->Add<BoxCollider>();
    kb->MovePosition({0, 5, 0});
    hb->MovePosition({0, -5, 0});
    Step();
    EXPECT_EQ(k->position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(h->position(), (Vec3{0, -5, 0}));
    RaycastHit hit;
    ASSERT_TRUE(physics()->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider, k->Get<Collider>());
}

// A request made while the body is off (not in the world) is carried out once it is on.
TEST_F(PhysicsBodyTest, MoveRequestOfABodyThatIsOffWaitsForIt) {
    SceneObject* h = scene.CreateObject("h");
    auto* hb = h->Add<RigidBody>();
    hb->constraints = kFreezeAll;
    h->Add<BoxCollider>();
    Step();
    hb->SetEnabled(false);
    hb->MovePosition({0, 4, 0});
    Step();
    EXPECT_EQ(h->position(), (Vec3{0, 0, 0}));
    hb->SetEnabled(true);
    Step();
    EXPECT_EQ(h->position(), (Vec3{0, 4, 0}));
    EXPECT_FALSE(hb->hasMoveRequest);
}

TEST_F(PhysicsBodyTest, AngularVelocityIsCappedInLength) {
    SceneObject* o = Ball("debris", {0, 0, 0});
    auto* body = o->Get<RigidBody>();
    body->angularDrag = 0;
    body->SetAngularVelocity({600, 0, 0});
    EXPECT_EQ(body->angularVelocity(), (Vec3{600, 0, 0}));
    body->SetAngularVelocity({600, -600, 600});
    EXPECT_NEAR(Length(body->angularVelocity()), kMaxAngularVelocity, 1e-2f);
    EXPECT_GT(body->angularVelocity().x, 0);
    EXPECT_LT(body->angularVelocity().y, 0);
    Step(5);
    EXPECT_LE(Length(body->angularVelocity()), kMaxAngularVelocity + 1e-2f);
    EXPECT_GT(Length(body->angularVelocity()), 0.9f * kMaxAngularVelocity);
}

TEST_F(PhysicsBodyTest, DragSlowsABodyDown) {
    SceneObject* o = Ball("ball", {0, 0, 0}, {10, 0, 0});
    auto* body = o->Get<RigidBody>();
    body->drag = 5;
    body->angularDrag = 5;
    body->SetAngularVelocity({0, 10, 0});
    Step();
    EXPECT_NEAR(body->velocity().x, 10 / (1 + 5 * 0.02f), 1e-3f);
    EXPECT_NEAR(body->angularVelocity().y, 10 / (1 + 5 * 0.02f), 1e-3f);
}

// A smashed ring's segment: held under a spinning kinematic core until its constraints are
// removed, its collider switched off and its parent cleared; then it flies under gravity.
TEST_F(PhysicsBodyTest, FreedSegmentLeavesTheTowerAndFlies) {
    SceneObject* core = scene.CreateObject("core");
    core->Add<RigidBody>()->isKinematic = true;
    SceneObject* ring = scene.CreateObject("ring", core);
    SceneObject* seg = scene.CreateObject("seg", ring);
    seg->SetLocalPosition({0, 0, 2});
    auto* body = seg->Add<RigidBody>();
    body->constraints = kFreezeAll;
    auto* col = seg->Add<BoxCollider>();
    col->isTrigger = true;
    Record(seg);
    Ball("ball", {0, 0, 2});
    Step();
    ASSERT_EQ(FirstStep("seg trigger-enter ball"), 1);
    core->Rotate({0, 1, 0}, 90);
    Step();
    RaycastHit hit;
    ASSERT_TRUE(physics()->Raycast({2, 5, 0}, {0, -1, 0}, 10, hit, {}, true))
        << "held: it turns with the core";
    EXPECT_EQ(hit.collider, col);

    body->SetConstraints(kFreezeNone);
    body->SetVelocity({8, 8, 8});
    body->SetAngularVelocity({300, -200, 100});
    col->SetEnabled(false);
    seg->SetParent(nullptr);
    log.clear();
    Vec3 start = seg->position();
    Step(25);  // 0.5 s
    core->Rotate({0, 1, 0}, 90);
    Step();
    float t = 26 * 0.02f;
    EXPECT_NEAR(seg->position().x, start.x + 8 * t, 0.05f);
    EXPECT_NEAR(seg->position().z, start.z + 8 * t, 0.05f);
    EXPECT_NEAR(seg->position().y, start.y + 8 * t - 0.5f * 9.81f * t * t, 0.1f);
    EXPECT_TRUE(log.empty()) << "its collider is off: no more contacts";
    EXPECT_GT(Length(body->angularVelocity()), 300);
}

// Debris (a body without colliders) keeps its placement in the physics server until its object
// is looked at: read at every step or only at the end, it is in the same place, to the bit,
// under no parent, a parent at the world's origin or a parent that is turned and moved; and
// in the world it is where the same debris flies without a parent.
TEST(PhysicsDebris, PlacedTheSameWhetherReadEveryStepOrOnce) {
    struct Case {
        const char* name;
        bool parent;
        Vec3 parentAt;
        float parentTurn;  // radians about y
    };
    for (const Case& c : std::vector<Case>{{"NoParent", false, {}, 0},
                                           {"ParentAtTheOrigin", true, {}, 0},
                                           {"MovedParent", true, {1, 2, 3}, 0.5f}}) {
        SCOPED_TRACE(c.name);
        struct Run {
            Scene scene;
            SceneObject* o = nullptr;
            Run(const Case& c, bool twin) {
                scene.SetPhysics(CreateBulletPhysics());
                SceneObject* parent = nullptr;
                if (c.parent) {
                    parent = scene.CreateObject("parent");
                    parent->SetLocalPlacement(c.parentAt, AngleAxis(c.parentTurn, {0, 1, 0}));
                }
                o = scene.CreateObject("debris", parent);
                o->SetLocalPosition({0.5f, 1, 0});
                if (twin) {  // the same place in the world, without the parent
                    Vec3 p = o->position();
                    Quat r = o->rotation();
                    o->SetParent(nullptr);
                    o->SetLocalPlacement(p, r);
                }
                auto* b = o->Add<RigidBody>();
                b->drag = 0.2f;
                b->SetVelocity({3, 6, -2});
                b->SetAngularVelocity({300, -200, 100});
            }
        };
        Run every(c, false), once(c, false), twin(c, true);
        for (int i = 0; i < 60; ++i) {
            for (Run* r : {&every, &once, &twin}) {
                // Settings change in flight: the steps before are flown under the old ones.
                auto* b = r->o->Get<RigidBody>();
                if (i == 20) b->drag = 1.5f;
                if (i == 30) b->angularDrag = 2;
                if (i == 40) r->scene.physics()->SetGravity({0, -3, 0});
                r->scene.Frame(0.02f, 0.02f);
            }
            (void)every.o->position();
        }
        EXPECT_EQ(once.o->Get<RigidBody>()->velocity(), every.o->Get<RigidBody>()->velocity());
        EXPECT_EQ(once.o->localPosition(), every.o->localPosition());
        EXPECT_EQ(once.o->localRotation(), every.o->localRotation());
        EXPECT_EQ(once.o->position(), every.o->position());
        EXPECT_NEAR(Distance(once.o->position(), twin.o->position()), 0, 1e-3f);
        EXPECT_GT(Distance(once.o->localPosition(), {0.5f, 1, 0}), 1) << "it has flown";
    }
}

// The game may still move debris: it flies on from where it was put. An object that gains a
// child has its placement written every step from then on, and the child goes with it, whether
// it was read since the last step or not.
TEST_F(PhysicsBodyTest, KeptDebrisCanBeMovedAndCanTakeChildren) {
    auto debris = [this](const char* name) {
        SceneObject* o = scene.CreateObject(name);
        auto* b = o->Add<RigidBody>();
        b->useGravity = false;
        b->SetVelocity({1, 0, 0});
        return o;
    };
    SceneObject* unread = debris("unread");
    SceneObject* read = debris("read");
    Step(5);
    unread->SetLocalPosition({10, 0, 0});
    Step();
    EXPECT_NEAR(unread->position().x, 10.02f, 1e-5f);
    (void)read->position();
    std::vector<SceneObject*> children;
    for (SceneObject* o : {unread, read}) {
        children.push_back(scene.CreateObject("child", o));
        children.back()->SetLocalPosition({0, 1, 0});
    }
    for (float x : {10.22f, 10.32f}) {  // the children read at each: cached, then stale
        Step(x == 10.22f ? 10 : 5);
        // The children first: a parent read first would write its placement for them.
        EXPECT_NEAR(children[0]->position().x, x, 1e-4f);
        EXPECT_NEAR(children[1]->position().x, x - 9.9f, 1e-4f);
        EXPECT_NEAR(unread->position().x, x, 1e-4f);
        EXPECT_NEAR(read->position().x, x - 9.9f, 1e-4f);
        for (SceneObject* c : children) EXPECT_NEAR(c->position().y, 1, 1e-4f);
    }
}

// A body whose colliders are all off can touch nothing, so it leaves Bullet's world; it flies
// on as a body inside the world does (here one with a trigger that meets nothing): the same
// path, the same spin, also where Bullet caps the turn of a step. Switched on again, its
// collider brings it back.
TEST_F(PhysicsBodyTest, BodyWithoutCollidersFliesAsOneInsideTheWorld) {
    struct Case {
        const char* name;
        Vec3 spin;  // radians per second
        float angularDrag;
        bool gravity;
    };
    const Case cases[] = {
        {"FastSpinCappedEachStep", {300, -200, 100}, 0.05f, true},
        {"SlowSpin", {0.5f, 1, 0}, 0, true},
        {"AlmostNoSpin", {0, 0.0004f, 0}, 0, false},
    };
    auto* bullet = dynamic_cast<BulletPhysics*>(physics());
    ASSERT_NE(bullet, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* inside = Ball("inside", {0, 0, 0}, {2, 8, 1}, 0.2f, true);
        SceneObject* free = Ball("free", {100, 0, 0}, {2, 8, 1}, 0.2f);
        for (SceneObject* o : {inside, free}) {
            o->SetRotation(AngleAxis(0.7f, {1, 2, 3}));
            auto* b = o->Get<RigidBody>();
            b->useGravity = c.gravity;
            b->angularDrag = c.angularDrag;
            physics()->BodyChanged(b);
            b->SetAngularVelocity(c.spin);
        }
        Step();
        int withBoth = bullet->worldObjectCount();
        free->Get<Collider>()->SetEnabled(false);
        Step();
        EXPECT_EQ(bullet->worldObjectCount(), withBoth - 1) << "its body has left";
        Step(100);
        Vec3 apart = free->position() - inside->position();
        EXPECT_NEAR(Distance(apart, {100, 0, 0}), 0, 1e-4f);
        Quat a = inside->rotation(), b = free->rotation();
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1, 1e-5f);
        // Bullet's solver adds rounding to the spin of the body inside, a few millionths of it.
        Vec3 spin = inside->Get<RigidBody>()->angularVelocity();
        EXPECT_NEAR(Distance(free->Get<RigidBody>()->angularVelocity(), spin), 0,
                    1e-5f * Length(spin) + 1e-6f);
        EXPECT_GT(inside->position().y,
                  8 * 102 * 0.02f - (c.gravity ? 0.5f * 9.81f * 2.1f * 2.1f : 0) - 0.1f);

        free->Get<Collider>()->SetEnabled(true);
        Step();
        EXPECT_EQ(bullet->worldObjectCount(), withBoth);
        scene.DestroyImmediate(inside);
        scene.DestroyImmediate(free);
    }
}

// Without a physics server the components keep their state and placement.
TEST(PhysicsNoServer, ComponentsWorkWithoutAServer) {
    Scene scene;
    SceneObject* o = scene.CreateObject("o");
    auto* body = o->Add<RigidBody>();
    auto* sphere = o->Add<SphereCollider>();
    body->SetConstraints(kFreezePositionY);
    body->SetVelocity({1, 2, 3});
    EXPECT_EQ(body->velocity(), (Vec3{1, 0, 3}));
    body->SetPosition({4, 5, 6});
    EXPECT_EQ(o->position(), (Vec3{4, 5, 6}));
    sphere->SetTrigger(true);
    EXPECT_TRUE(sphere->isTrigger);
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(o->position(), (Vec3{4, 5, 6}));
}

TEST(PhysicsComponents, BoundsFollowShapeAndPlacement) {
    Scene scene;
    SceneObject* o = scene.CreateObject("o");
    o->SetPosition({1, 2, 3});
    o->SetLocalScale({2, 1, 1});
    auto* sphere = o->Add<SphereCollider>();
    sphere->center = {0, 1, 0};
    Bounds b = sphere->bounds();
    EXPECT_EQ(b.center, (Vec3{1, 3, 3}));
    EXPECT_EQ(b.extents, (Vec3{1, 1, 1}));
    auto* box = o->Add<BoxCollider>();
    box->size = {1, 2, 4};
    b = box->bounds();
    EXPECT_EQ(b.extents, (Vec3{1, 1, 2}));
    o->SetLocalRotation(AngleAxis(kPi / 2, {0, 1, 0}));
    b = box->bounds();
    EXPECT_NEAR(b.extents.x, 2, 1e-5f);
    EXPECT_NEAR(b.extents.z, 1, 1e-5f);
    auto* hull = o->Add<ConvexCollider>();
    hull->points = BoxPoints({1, 1, 1});
    hull->center = {0, 0, 1};
    o->SetLocalRotation({});
    b = hull->bounds();
    EXPECT_NEAR(b.center.x, 1, 1e-5f);
    EXPECT_NEAR(b.center.z, 4, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1, 1e-5f);
}

TEST(PhysicsComponents, AttachedBodyIsTheNearestEnabledOne) {
    Scene scene;
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b", a);
    SceneObject* c = scene.CreateObject("c", b);
    auto* outer = a->Add<RigidBody>();
    auto* inner = b->Add<RigidBody>();
    auto* col = c->Add<SphereCollider>();
    EXPECT_EQ(col->attachedRigidbody(), inner);
    inner->SetEnabled(false);
    EXPECT_EQ(col->attachedRigidbody(), outer);
    c->SetParent(nullptr);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
}

TEST(PhysicsComponents, ContentRulesAreChecked) {
    struct Case {
        const char* type;
        std::function<void(Component*)> set;
        std::string error;  // a part of the message, empty when valid
    };
    std::vector<Case> cases = {
        {"RigidBody", [](Component*) {}, ""},
        {"RigidBody", [](Component* c) { static_cast<RigidBody*>(c)->mass = 0; }, "mass"},
        {"RigidBody", [](Component* c) { static_cast<RigidBody*>(c)->constraints = 1; },
         "constraints"},
        {"RigidBody", [](Component* c) { static_cast<RigidBody*>(c)->drag = -1; }, "drag"},
        {"SphereCollider", [](Component*) {}, ""},
        {"SphereCollider", [](Component* c) { static_cast<SphereCollider*>(c)->radius = 0; },
         "radius"},
        {"BoxCollider",
         [](Component* c) {
             static_cast<BoxCollider*>(c)->size = {1, 0, 1};
         },
         "size"},
        {"ConvexCollider",
         [](Component* c) {
             static_cast<ConvexCollider*>(c)->points = BoxPoints({1, 1, 1});
         },
         ""},
        {"ConvexCollider",
         [](Component* c) {
             static_cast<ConvexCollider*>(c)->points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
         },
         "at least 4"},
        {"ConvexCollider",
         [](Component* c) {
             static_cast<ConvexCollider*>(c)->points = {
                 {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 3}};
         },
         "plane"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Component> comp = Registry::Create(c.type);
        ASSERT_TRUE(comp) << c.type;
        c.set(comp.get());
        std::string got = comp->Validate();
        if (c.error.empty())
            EXPECT_EQ(got, "") << c.type;
        else
            EXPECT_NE(got.find(c.error), std::string::npos) << c.type << ": " << got;
    }
}

// A template copy starts without the original's backend record, and the copy simulates on
// its own.
TEST_F(PhysicsBodyTest, CopiesOfBodiesAreSimulatedSeparately) {
    SceneObject* t = scene.CreateTemplate("piece");
    t->Add<RigidBody>()->useGravity = false;
    t->Add<SphereCollider>()->radius = 0.1f;
    SceneObject* a = scene.Instantiate(t);
    SceneObject* b = scene.Instantiate(a);
    b->Get<RigidBody>()->SetPosition({0, 5, 0});
    a->Get<RigidBody>()->SetVelocity({1, 0, 0});
    b->Get<RigidBody>()->SetVelocity({0, 0, -1});
    Step(10);
    EXPECT_NEAR(a->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(b->position().z, -0.2f, 1e-4f);
    EXPECT_NEAR(b->position().x, 0, 1e-4f);
}
