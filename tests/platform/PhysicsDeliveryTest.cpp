// How the scene hands a physics step's contact events to components, whatever the backend:
// the events come from a scripted server, so only the delivery policy is under test.
#include "fixtures/PhysicsFixture.h"
#include "fixtures/ScriptedPhysics.h"

using namespace physics_test;

namespace {

using Phase = ContactEvent::Phase;

struct PhysicsDeliveryTest : ::testing::Test {
    Scene scene;
    ScriptedPhysics* physics = nullptr;
    std::vector<std::string> log;
    int step = 0;

    PhysicsDeliveryTest() {
        auto p = std::make_unique<ScriptedPhysics>();
        physics = p.get();
        scene.SetPhysics(std::move(p));
    }

    Recorder* Record(SceneObject* o, const std::string& tag) {
        auto* r = o->Add<Recorder>();
        r->log = &log;
        r->step = &step;
        r->tag = tag;
        return r;
    }
    SceneObject* Body(const std::string& name, Vec3 velocity = {}) {
        SceneObject* o = scene.CreateObject(name);
        auto* b = o->Add<RigidBody>();
        b->useGravity = false;
        b->SetVelocity(velocity);
        return o;
    }
    Collider* Box(SceneObject* o) { return o->Add<BoxCollider>(); }
    void Queue(std::vector<ContactEvent> events) { physics->queued.push_back(std::move(events)); }
    void Step() {
        ++step;
        scene.Frame(0.02f, 0.02f);
    }
};

}  // namespace

// Side a first, then side b; on each side the collider's object, then the object of a body
// that sits on an ancestor. Disabled components and inactive objects are passed over.
TEST_F(PhysicsDeliveryTest, EventsReachBothSidesAndTheBodyAbove) {
    SceneObject* root = Body("root");
    Record(root, "root");
    SceneObject* child = scene.CreateObject("child", root);
    Collider* childCol = Box(child);
    Record(child, "child");
    SceneObject* seg = scene.CreateObject("seg");
    Collider* segCol = Box(seg);
    Record(seg, "seg1");
    Record(seg, "seg2")->SetEnabled(false);
    Record(seg, "seg3");
    SceneObject* ball = Body("ball");
    Collider* ballCol = Box(ball);
    Record(ball, "ball");
    SceneObject* hidden = scene.CreateObject("hidden");
    Collider* hiddenCol = Box(hidden);
    Record(hidden, "hidden");
    Queue({ScriptedPhysics::Event(Phase::Enter, true, childCol, segCol),
           ScriptedPhysics::Event(Phase::Enter, true, ballCol, segCol),
           ScriptedPhysics::Event(Phase::Enter, true, ballCol, hiddenCol)});
    hidden->SetActive(false);  // its collider leaves the world before the step's events arrive
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "1 child trigger-enter seg", "1 root trigger-enter seg",
                       "1 seg1 trigger-enter child", "1 seg3 trigger-enter child",
                       "1 ball trigger-enter seg",  // a body on the collider's own object: once
                       "1 seg1 trigger-enter ball", "1 seg3 trigger-enter ball"}));
}

TEST_F(PhysicsDeliveryTest, PhaseAndKindChooseTheCallback) {
    struct Case {
        Phase phase;
        bool trigger;
        const char* name;
    };
    const Case cases[] = {
        {Phase::Enter, true, "trigger-enter"},  {Phase::Stay, true, "trigger-stay"},
        {Phase::Exit, true, "trigger-exit"},    {Phase::Enter, false, "collision-enter"},
        {Phase::Stay, false, "collision-stay"}, {Phase::Exit, false, "collision-exit"},
    };
    SceneObject* a = Body("a");
    Collider* ca = Box(a);
    Record(a, "a");
    SceneObject* b = scene.CreateObject("b");
    Collider* cb = Box(b);
    Record(b, "b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Queue({ScriptedPhysics::Event(c.phase, c.trigger, ca, cb)});
        Step();
        std::string at = std::to_string(step) + " ";
        EXPECT_EQ(log,
                  (std::vector<std::string>{at + "a " + c.name + " b", at + "b " + c.name + " a"}));
    }
}

// Each side learns about the other, with the normals turned towards itself and the velocity
// difference read when its call comes (here after the ball's own call has stopped it).
TEST_F(PhysicsDeliveryTest, CollisionDataIsSeenFromEachSide) {
    SceneObject* ball = Body("ball", {0, -6, 0});
    Collider* ballCol = Box(ball);
    Recorder* onBall = Record(ball, "ball");
    onBall->react = [](Recorder& self, const std::string&, Collider*) {
        self.GetComponent<RigidBody>()->SetVelocity({});
    };
    SceneObject* wall = scene.CreateObject("wall");
    Collider* wallCol = Box(wall);
    Recorder* onWall = Record(wall, "wall");
    Queue({ScriptedPhysics::Event(Phase::Enter, false, ballCol, wallCol,
                                  {{{0, 0.5f, 0}, {0, 1, 0}, -0.01f}})});
    Step();
    ASSERT_EQ(onBall->collisions.size(), 1u);
    ASSERT_EQ(onWall->collisions.size(), 1u);
    const Collision& seenByBall = onBall->collisions[0];
    EXPECT_EQ(seenByBall.gameObject, wall);
    EXPECT_EQ(seenByBall.collider, wallCol);
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.thisCollider, ballCol);
    EXPECT_EQ(seenByBall.relativeVelocity, (Vec3{0, 6, 0}));
    ASSERT_EQ(seenByBall.contacts.size(), 1u);
    EXPECT_EQ(seenByBall.contacts[0].normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(seenByBall.contacts[0].point, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(seenByBall.contacts[0].separation, -0.01f);
    const Collision& seenByWall = onWall->collisions[0];
    EXPECT_EQ(seenByWall.gameObject, ball);
    EXPECT_EQ(seenByWall.rigidbody, ball->Get<RigidBody>());
    EXPECT_EQ(seenByWall.thisCollider, wallCol);
    EXPECT_EQ(seenByWall.relativeVelocity, (Vec3{})) << "the ball was stopped by its own call";
    EXPECT_EQ(seenByWall.contacts[0].normal, (Vec3{0, -1, 0}));
}

// What a callback changes holds for the calls after it: once a collider of the pair is gone
// or out of the world, the rest of that pair's events is dropped; other pairs go on.
TEST_F(PhysicsDeliveryTest, CallbacksChangeWhatFollows) {
    struct World {
        Scene& scene;
        SceneObject* a;
        SceneObject* b;
        Recorder* a2;
    };
    struct Case {
        const char* name;
        std::function<void(World&)> act;  // run by a1 when told about B
        std::vector<std::string> expected;
    };
    const std::vector<std::string> pairDropped = {"1 a1 trigger-enter B", "1 a1 trigger-enter C",
                                                  "1 a2 trigger-enter C", "1 c trigger-enter A"};
    const Case cases[] = {
        {"DestroyOther", [](World& w) { w.scene.DestroyImmediate(w.b); }, pairDropped},
        {"DisableOtherCollider", [](World& w) { w.b->Get<Collider>()->SetEnabled(false); },
         pairDropped},
        {"DisableNextReceiver",
         [](World& w) { w.a2->SetEnabled(false); },
         {"1 a1 trigger-enter B", "1 b trigger-enter A", "1 a1 trigger-stay B",
          "1 b trigger-stay A", "1 a1 trigger-enter C", "1 c trigger-enter A"}},
        {"DeactivateOwnObject", [](World& w) { w.a->SetActive(false); }, {"1 a1 trigger-enter B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        step = 0;
        SceneObject* a = Body("A");
        Collider* ca = Box(a);
        SceneObject* b = scene.CreateObject("B");
        Collider* cb = Box(b);
        SceneObject* other = scene.CreateObject("C");
        Collider* cc = Box(other);
        Recorder* a1 = Record(a, "a1");
        World world{scene, a, b, Record(a, "a2")};
        a1->react = [&c, &world](Recorder&, const std::string&, Collider* o) {
            if (o->sceneObject() == world.b) c.act(world);
        };
        Record(b, "b");
        Record(other, "c");
        Queue({ScriptedPhysics::Event(Phase::Enter, true, ca, cb),
               ScriptedPhysics::Event(Phase::Stay, true, ca, cb),
               ScriptedPhysics::Event(Phase::Enter, true, ca, cc)});
        Step();
        EXPECT_EQ(log, c.expected);
    }
}
