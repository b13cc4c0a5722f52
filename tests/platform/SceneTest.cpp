/*
 * Runs a Scene frame by frame with hand-picked time steps and checks the order and effects of what
 * it calls. Probe components and recording servers append words to one list, reached through a
 * global pointer that the fixture sets and clears; tests empty the list before the part they care
 * about and then compare it. A step of 0.02 makes one fixed step and 0.04 makes two. Other tests
 * follow state that outlives a call, such as references, revision counters, a placement keeper,
 * and memory freed at once or at the end of a frame.
 */
#include <gtest/gtest.h>

#include "fixtures/ScriptedPhysics.h"
#include "platform/Audio.h"
#include "platform/DrawList.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

// A global because Add makes a probe without arguments, so the list cannot be handed to it there.
// TearDown sets it to null before the fixture's scene is destroyed, and a probe that ends with the
// scene then writes nothing.
std::vector<std::string>* g_events = nullptr;

struct Probe : ComponentOf<Probe> {
    std::string tag = "p";
    Ref<SceneObject> target;
    Ref<Probe> peer;
    void Log(const char* what) {
        if (g_events) g_events->push_back(tag + ":" + what);
    }
    void Awake() override { Log("awake"); }
    void OnEnable() override { Log("enable"); }
    void OnDisable() override { Log("disable"); }
    void Start() override { Log("start"); }
    void Update() override { Log("update"); }
    void FixedUpdate() override { Log("fixed"); }
    void OnDestroy() override { Log("destroy"); }
    void OnTriggerEnter(Collider*) override { Log("trigger"); }
    // Gives the visitor each field by name; the two Ref fields are the ones Instantiate has to
    // point into the copy.
    void Fields(FieldVisitor& v) override {
        Field(v, "tag", tag);
        Field(v, "target", target);
        Field(v, "peer", peer);
    }
};

struct SceneTest : ::testing::Test {
    std::vector<std::string> events;
    Scene scene;
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
};

}  // namespace

// Awake and OnEnable run inside Add, while Start waits for the first frame and comes before that
// frame's fixed step. Switching off and on repeats only the disable and enable calls, not Awake or
// Start, and a destroy disables an enabled component first.
TEST_F(SceneTest, LifecycleRunsInOrder) {
    SceneObject* o = scene.CreateObject("a");
    o->Add<Probe>();
    EXPECT_EQ(events, (std::vector<std::string>{"p:awake", "p:enable"}));
    events.clear();
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"p:start", "p:fixed", "p:update"}));
    events.clear();
    o->SetActive(false);
    o->SetActive(true);
    scene.DestroyImmediate(o);
    EXPECT_EQ(events,
              (std::vector<std::string>{"p:disable", "p:enable", "p:disable", "p:destroy"}));
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivation) {
    SceneObject* t = scene.CreateTemplate("t");
    t->SetActive(false);
    t->Add<Probe>();
    // The copy takes over the inactive state, so neither template nor copy has logged anything;
    // Awake comes with the first activation and not with the copying.
    SceneObject* copy = scene.Instantiate(t);
    EXPECT_TRUE(events.empty());
    copy->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"p:awake", "p:enable"}));
}

TEST_F(SceneTest, InstantiateRemapsReferencesInsideTheTreeOnly) {
    SceneObject* outside = scene.CreateObject("outside");
    SceneObject* t = scene.CreateTemplate("t");
    SceneObject* child = scene.CreateObject("child", t);
    Probe* root = t->Add<Probe>();
    Probe* inner = child->Add<Probe>();
    root->target = child;
    root->peer = inner;
    // This one leaves the tree, so the copy must keep pointing at the same outside object, while
    // the two references above move to the copy's own child and probe.
    inner->target = outside;
    SceneObject* copy = scene.Instantiate(t);
    Probe* croot = copy->Get<Probe>();
    Probe* cinner = copy->child(0)->Get<Probe>();
    EXPECT_EQ(croot->target.get(), copy->child(0));
    EXPECT_EQ(croot->peer.get(), cinner);
    EXPECT_EQ(cinner->target.get(), outside);
    EXPECT_EQ(root->target.get(), child);  // the template is untouched
}

TEST_F(SceneTest, ReferencesReadNullAfterDestroy) {
    SceneObject* o = scene.CreateObject("o");
    Ref<SceneObject> r = o;
    scene.Destroy(o, 0.5f);
    // Two quarters add up to exactly 0.5 in binary, so the object is due in the second frame and
    // rounding cannot push it into a third.
    scene.Frame(0.25f, 0.25f);
    EXPECT_TRUE(r);
    scene.Frame(0.25f, 0.25f);
    EXPECT_FALSE(r);
}

// Destroys come due by their delay, and those due in the same frame go in the order of the
// calls; one whose object is already gone is dropped.
TEST_F(SceneTest, DelayedDestroysDueTogetherGoInTheOrderOfTheCalls) {
    auto make = [&](const char* tag) {
        SceneObject* o = scene.CreateObject(tag);
        o->Add<Probe>()->tag = tag;
        return o;
    };
    SceneObject* late = make("late");
    SceneObject* soon = make("soon");
    SceneObject* gone = make("gone");
    SceneObject* now = make("now");
    SceneObject* last = make("last");
    // On the time line, now goes in the first frame at 0.05, late (0.3) and soon (0.1) are both
    // due at 0.55, and last (1.0) is still waiting at 0.95 and goes at 1.05.
    scene.Destroy(late, 0.3f);
    scene.Destroy(soon, 0.1f);
    scene.Destroy(gone, 0.1f);
    scene.Destroy(now);
    scene.Destroy(last, 1.0f);
    scene.DestroyImmediate(gone);
    scene.Destroy(soon, 0.2f);  // a second call for an object already waiting changes nothing
    // Returns the tags destroyed since the last call and empties the list, so each check covers
    // only the step before it.
    auto destroyed = [&] {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.ends_with(":destroy")) out.push_back(e.substr(0, e.find(':')));
        events.clear();
        return out;
    };
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"gone"}));
    scene.Frame(0.05f, 0.05f);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"now"}));
    scene.Frame(0.5f, 0.5f);  // late and soon come due together: late was asked for first
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"late", "soon"}));
    scene.Frame(0.4f, 0.4f);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{}));
    scene.Frame(0.1f, 0.1f);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"last"}));
}

// Removed components leave holes in the frame's lists, filled up now and then: whatever the
// order of removals, every remaining component keeps running in creation order.
TEST_F(SceneTest, ComponentsKeepTheirOrderThroughRemovals) {
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 12; ++i) {
        SceneObject* o = scene.CreateObject("o" + std::to_string(i));
        o->Add<Probe>()->tag = std::to_string(i);
        objects.push_back(o);
    }
    std::vector<int> alive(12);
    for (int i = 0; i < 12; ++i) alive[i] = i;
    for (int gone :
         {5, 0, 11, 6, 8, 7, 3}) {  // frames with one removal, and two (6 with 1, 7 with 2)
        scene.Destroy(objects[gone]);
        if (gone == 6 || gone == 7) scene.Destroy(objects[gone - 5]);
        // The removal happens in this frame, whose calls still include the doomed probes; the
        // frame after it is the one compared.
        scene.Frame(0.02f, 0.02f);
        std::erase(alive, gone);
        if (gone == 6 || gone == 7) std::erase(alive, gone - 5);
        events.clear();
        scene.Frame(0.02f, 0.02f);
        std::vector<std::string> want;
        for (int i : alive) want.push_back(std::to_string(i) + ":fixed");
        for (int i : alive) want.push_back(std::to_string(i) + ":update");
        EXPECT_EQ(events, want) << "after removing " << gone;
    }
    SceneObject* added = scene.CreateObject("added");
    added->Add<Probe>()->tag = "added";
    // Uses up the new probe's start call, which would otherwise be counted below.
    scene.Frame(0.02f, 0.02f);
    events.clear();
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(events.back(), "added:update");
    // Nine of the twelve are gone, leaving 4, 9 and 10; with the added one that makes four probes,
    // each with a fixed and an update call, so 8 events.
    EXPECT_EQ(events.size(), 2 * (alive.size() + 1));
}

TEST_F(SceneTest, ReparentKeepsWorldPlacement) {
    SceneObject* a = scene.CreateObject("a");
    a->SetLocalPosition({1, 2, 3});
    a->SetLocalRotation(FromEulerDeg({0, 90, 0}));
    a->SetLocalScale({2, 2, 2});
    SceneObject* b = scene.CreateObject("b");
    b->SetPosition({5, 0, 0});
    // With true the world placement is kept, so b's local values are worked out anew against a:
    // a's scale of 2 is made up for by a local scale of one half, and lossyScale stays 1.
    b->SetParent(a, true);
    Vec3 p = b->position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_NEAR(b->lossyScale().x, 1, 1e-5);
    // A quarter turn about the y axis takes (x, z) to (z, -x), so (1, 3) becomes (3, -1).
    a->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    Vec3 q = a->position();
    EXPECT_NEAR(q.x, 3, 1e-4);
    EXPECT_NEAR(q.z, -1, 1e-4);
}

// Every placement change counts for the object (localRevision) and for it and each of its
// ancestors (treeRevision), whichever setter makes it; siblings and children are not touched.
TEST_F(SceneTest, PlacementChangesAreCountedUpTheTree) {
    SceneObject* root = scene.CreateObject("root");
    SceneObject* mid = scene.CreateObject("mid", root);
    SceneObject* leaf = scene.CreateObject("leaf", mid);
    SceneObject* sibling = scene.CreateObject("sibling", root);
    SceneObject* below = scene.CreateObject("below", leaf);
    struct Change {
        const char* name;
        void (*apply)(SceneObject*);
    };
    for (const Change& c : std::vector<Change>{
             {"position",
              [](SceneObject* o) {
                  o->SetLocalPosition({1, 0, 0});
              }},
             {"rotation",
              [](SceneObject* o) {
                  o->SetLocalRotation(FromEulerDeg({0, 30, 0}));
              }},
             {"placement",
              [](SceneObject* o) {
                  o->SetLocalPlacement({0, 1, 0}, {});
              }},
             {"scale",
              [](SceneObject* o) {
                  o->SetLocalScale({2, 2, 2});
              }},
             {"world position",
              [](SceneObject* o) {
                  o->SetPosition({3, 3, 3});
              }},
         }) {
        SCOPED_TRACE(c.name);
        // The changed leaf has something on each side: two ancestors that must count, a branch
        // beside them and a child below that must not. The child's world placement does move, but
        // its own local values do not, so its counters stand still.
        std::vector<SceneObject*> all{root, mid, leaf, sibling, below};
        std::vector<uint32_t> local, tree;
        for (SceneObject* o : all) {
            local.push_back(o->localRevision());
            tree.push_back(o->treeRevision());
        }
        c.apply(leaf);
        for (size_t i = 0; i < all.size(); ++i) {
            bool onPath = all[i] == root || all[i] == mid || all[i] == leaf;
            // Exactly one, so a setter built on other setters may not count twice.
            EXPECT_EQ(all[i]->treeRevision() - tree[i], onPath ? 1u : 0u) << all[i]->name;
            EXPECT_EQ(all[i]->localRevision() - local[i], all[i] == leaf ? 1u : 0u) << all[i]->name;
        }
    }
}

// An object whose placement a keeper holds asks it before every read and change of the
// placement; once it gains a child it asks a last time and lets the keeper go.
TEST_F(SceneTest, APlacementKeeperIsAskedBeforeThePlacementIsUsed) {
    struct Keeper : PlacementKeeper {
        int settled = 0, released = 0;
        Vec3 held{7, 0, 0};
        // Putting itself back at the end is what makes the next use ask again; without the
        // detaching before it, the write would call Settle without end.
        void Settle(SceneObject& o) override {
            ++settled;
            o.SetPlacementKeeper(nullptr);  // writes without asking itself again
            o.SetLocalPosition(held);
            o.SetPlacementKeeper(this);
        }
        void Released(SceneObject&) override { ++released; }
    } keeper;
    SceneObject* o = scene.CreateObject("o");
    o->SetPlacementKeeper(&keeper);
    struct Use {
        const char* name;
        void (*use)(SceneObject*);
    };
    for (const Use& u : std::vector<Use>{
             {"localPosition", [](SceneObject* x) { (void)x->localPosition(); }},
             {"localRotation", [](SceneObject* x) { (void)x->localRotation(); }},
             {"position", [](SceneObject* x) { (void)x->position(); }},
             {"rotation", [](SceneObject* x) { (void)x->rotation(); }},
             {"localToWorld", [](SceneObject* x) { (void)x->localToWorld(); }},
             {"SetLocalRotation", [](SceneObject* x) { x->SetLocalRotation({}); }},
             {"Rotate",
              [](SceneObject* x) {
                  x->Rotate({0, 1, 0}, 10);
              }},
             {"localEulerAngles", [](SceneObject* x) { (void)x->localEulerAngles(); }},
             {"SetLocalScale",
              [](SceneObject* x) {
                  x->SetLocalScale({1, 1, 1});
              }},
         }) {
        SCOPED_TRACE(u.name);
        int before = keeper.settled;
        u.use(o);
        // Greater and not exactly one more, since a use such as Rotate may both read and write and
        // so ask more than once.
        EXPECT_GT(keeper.settled, before);
    }
    keeper.held = {8, 0, 0};
    EXPECT_EQ(o->position(), (Vec3{8, 0, 0})) << "the world placement follows what was written";
    scene.CreateObject("child", o);
    EXPECT_EQ(keeper.released, 1);
    int settled = keeper.settled;
    (void)o->position();
    EXPECT_EQ(keeper.settled, settled) << "let go";
}

// DestroyImmediate frees the tree's memory at the end of the frame; DestroyAndFree at once,
// after the same callbacks.
TEST_F(SceneTest, DestroyAndFreeFreesTheTreeAtOnce) {
    // Its destructor marks the moment the object itself goes, which OnDestroy cannot show. The
    // pointer must be set before the object dies, and what it points at must live longer.
    struct Freed : ComponentOf<Freed> {
        bool* freed = nullptr;
        ~Freed() override { *freed = true; }
    };
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "DestroyAndFree" : "DestroyImmediate");
        SceneObject* parent = scene.CreateObject("parent");
        SceneObject* o = scene.CreateObject("o", parent);
        SceneObject* child = scene.CreateObject("child", o);
        bool freed = false;
        child->Add<Freed>()->freed = &freed;
        auto* probe = child->Add<Probe>();
        probe->tag = "c";
        // A flag shared with the object that can still be read after the object is freed; it turns
        // false at the destroy in both ways, even while the memory is still there.
        std::shared_ptr<bool> life = o->LifeToken();
        events.clear();
        if (atOnce)
            scene.DestroyAndFree(o);
        else
            scene.DestroyImmediate(o);
        EXPECT_FALSE(*life);
        EXPECT_EQ(parent->childCount(), 0u);
        EXPECT_EQ(events, (std::vector<std::string>{"c:disable", "c:destroy"}));
        EXPECT_EQ(freed, atOnce);
        // The end of this frame frees what DestroyImmediate left, while the local flag that the
        // destructor writes to still exists.
        scene.Frame(0.02f, 0.02f);
        EXPECT_TRUE(freed);
        scene.DestroyImmediate(parent);
    }
}

TEST_F(SceneTest, WaitsNeverResumeInTheirOwnFrameAndStopWhenDeactivated) {
    SceneObject* o = scene.CreateObject("o");
    Probe* p = o->Add<Probe>();
    int ran = 0;
    scene.Wait(p, 0, true, [&] { ++ran; });
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(ran, 1);  // started outside a frame: first resumption
    // Deactivating drops the wait for good: after the object is active again ten frames of 0.02
    // pass 0.2 s, twice the wait, and nothing runs.
    scene.Wait(p, 0.1f, true, [&] { ++ran; });
    o->SetActive(false);
    o->SetActive(true);
    for (int i = 0; i < 10; ++i) scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(ran, 1);
}

namespace {
int g_midUpdates = 0;
struct Mid : Component {
    void Update() override { ++g_midUpdates; }
};
// Overrides nothing itself; its Update comes from Mid. Hook detection that looked only at the
// class itself would leave it out of the frame loop.
struct Leaf : ComponentOf<Leaf, Mid> {};
struct Quiet : ComponentOf<Quiet> {
    int fixedSteps = 0;
    void FixedUpdate() override { ++fixedSteps; }
};
}  // namespace

TEST_F(SceneTest, FrameLoopFindsHooksOverriddenInABaseClass) {
    SceneObject* o = scene.CreateObject("o");
    o->Add<Leaf>();
    Quiet* q = o->Add<Quiet>();
    // Equal and not merely containing: a class that overrides one hook must not be listed for
    // others.
    EXPECT_EQ(q->Hooks(), Component::kHookFixedUpdate);
    g_midUpdates = 0;
    scene.Frame(0.04f, 0.04f);  // two fixed steps
    EXPECT_EQ(g_midUpdates, 1);
    EXPECT_EQ(q->fixedSteps, 2);
}

// Each fixed step: FixedUpdate, the physics step, then the contacts of that step; the frame's
// Update comes after the last step.
TEST_F(SceneTest, ContactsArriveRightAfterTheirPhysicsStep) {
    auto server = std::make_unique<physics_test::ScriptedPhysics>();
    // Taken before the move, as the scene owns the server from SetPhysics on and the test still
    // has to queue contacts.
    physics_test::ScriptedPhysics* physics = server.get();
    physics->onStep = [this] { events.push_back("step"); };
    scene.SetPhysics(std::move(server));
    SceneObject* a = scene.CreateObject("a");
    a->Add<Probe>();
    a->Add<RigidBody>();
    Collider* ca = a->Add<SphereCollider>();
    Collider* cb = scene.CreateObject("b")->Add<BoxCollider>();
    scene.Frame(0.02f, 0.02f);
    events.clear();
    // One batch for each of the two steps, so the triggers must come apart and not both after the
    // last step.
    for (int i = 0; i < 2; ++i)
        physics->queued.push_back(
            {physics_test::ScriptedPhysics::Event(ContactEvent::Phase::Enter, true, ca, cb)});
    scene.Frame(0.04f, 0.04f);  // two fixed steps
    EXPECT_EQ(events, (std::vector<std::string>{"p:fixed", "step", "p:trigger", "p:fixed", "step",
                                                "p:trigger", "p:update"}));
}

namespace {

// Servers and a source that write what they do into the probe's list.
struct RecordingAudio : AudioServer {
    void Play(AudioSource*, float) override {}
    void Stop(AudioSource*) override {}
    bool IsPlaying(const AudioSource*) const override { return false; }
    void Remove(AudioSource*) override {}
    void Update(double) override {
        if (g_events) g_events->push_back("audio");
    }
};

struct RecordingRender : RenderServer {
    void Draw(const DrawList&) override {
        if (g_events) g_events->push_back("draw");
    }
};

struct RecordingInput : InputSource {
    const char* name;
    explicit RecordingInput(const char* n) : name(n) {}
    void Poll(Scene&) override {
        if (g_events) g_events->push_back(name);
    }
};

}  // namespace

TEST_F(SceneTest, AFrameRunsEveryPhaseInTheDocumentedOrder) {
    auto server = std::make_unique<physics_test::ScriptedPhysics>();
    physics_test::ScriptedPhysics* physics = server.get();
    physics->onStep = [this] { events.push_back("step"); };
    scene.SetPhysics(std::move(server));
    scene.SetAudio(std::make_unique<RecordingAudio>());
    scene.SetRender(std::make_unique<RecordingRender>());
    scene.SetViewport(100, 200);
    RecordingInput script("input:script"), bot("input:bot");
    // The sources are locals that die before the fixture's scene, hence the removals at the end of
    // the test. They are polled in the order in which they were added.
    scene.AddInputSource(&script);
    scene.AddInputSource(&bot);

    SceneObject* a = scene.CreateObject("a");
    Probe* p = a->Add<Probe>();
    a->Add<RigidBody>();
    Collider* ca = a->Add<SphereCollider>();
    Collider* cb = scene.CreateObject("b")->Add<BoxCollider>();
    SceneObject* doomed = scene.CreateObject("doomed");
    doomed->Add<Probe>()->tag = "d";
    events.clear();

    scene.Frame(0.02f, 0.02f);  // starts: one fixed step
    physics->queued.push_back(
        {physics_test::ScriptedPhysics::Event(ContactEvent::Phase::Enter, true, ca, cb)});
    scene.Invoke(
        p, [this] { events.push_back("invoke"); }, 0);
    scene.Wait(p, 0, false, [this] { events.push_back("wait"); });
    scene.Destroy(doomed);
    // Holds the first frame only: Invoke, Wait and Destroy, called after it without a delay, have
    // not run anything yet.
    EXPECT_EQ(events, (std::vector<std::string>{"p:start", "d:start", "p:fixed", "d:fixed", "step",
                                                "input:script", "input:bot", "p:update", "d:update",
                                                "audio", "draw"}));
    events.clear();
    scene.Frame(0.02f, 0.02f);
    // The doomed probe still takes part in the fixed step and the update, because its destroy
    // waits for its place late in the frame, before audio and drawing.
    EXPECT_EQ(events,
              (std::vector<std::string>{"p:fixed", "d:fixed", "step", "p:trigger", "input:script",
                                        "input:bot", "p:update", "d:update", "invoke", "wait",
                                        "d:disable", "d:destroy", "audio", "draw"}))
        << "1 clocks, 2 starts, 3 fixed steps (components, physics, contacts), 4 input, 5 frame "
           "steps, "
           "6 scheduled calls and routines, 7 destroys, 8 audio, 9 drawing";
    scene.RemoveInputSource(&script);
    scene.RemoveInputSource(&bot);
}
