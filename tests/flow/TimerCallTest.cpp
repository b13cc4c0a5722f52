/*
 * Checks delayed calls made through a static entry point that hands them to the currently
 * registered TimerCall. Actions append tags to a list, and the tests step the scene by hand and
 * compare the list with what should have run by then. Game time and real time can be stepped
 * apart, which shows which of the two a delay follows. Waits still pending are counted through the
 * scene, so a refused call can be told from one that is merely late.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/TimerCall.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

struct TimerCallTest : ::testing::Test {
    Scene scene;
    SceneObject* holder = scene.CreateObject("timers");
    TimerCall* timers = holder->Add<TimerCall>();
    std::vector<std::string> ran;

    // One frame: game time and real time advance by their own amounts.
    void Step(float gameDt, float realDt) { scene.Frame(gameDt, realDt); }
    // An eighth of a second is exact in binary floating point, so repeated steps add up without
    // rounding error.
    void Step(float dt = 0.125f) { scene.Frame(dt, dt); }
    // The action keeps its own copy of the tag but refers to the fixture, whose list it appends to
    // when it runs.
    std::function<void()> Note(std::string tag) {
        return [this, tag] { ran.push_back(tag); };
    }
    using Tags = std::vector<std::string>;
};

// Calls RunLater from inside its own Update, once.
struct CallsFromUpdate : ComponentOf<CallsFromUpdate> {
    std::function<void()> action;
    // Negative until the call is made; it serves both as the once-only guard and as the frame
    // number the test compares with.
    long calledInFrame = -1;
    void Update() override {
        if (calledInFrame >= 0) return;
        calledInFrame = sceneObject()->scene()->frameCount();
        TimerCall::RunLater(action, 0);
    }
};

}  // namespace

TEST_F(TimerCallTest, TheWakingInstanceRegistersAndALaterOneReplacesIt) {
    EXPECT_EQ(TimerCall::Instance(), timers);
    SceneObject* second = scene.CreateObject("second");
    TimerCall* later = second->Add<TimerCall>();
    EXPECT_EQ(TimerCall::Instance(), later);

    // Pending calls belong to the instance registered when they were made.
    TimerCall::RunLater(Note("on later"), 0.25f);
    // Switching off the first holder must not touch the call, which waits on the later instance.
    // Four steps give 0.5 s, well past its 0.25 s.
    holder->SetActive(false);
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(ran, (Tags{"on later"}));
}

TEST_F(TimerCallTest, CallsThatCannotBeScheduledAreDropped) {
    struct Case {
        const char* what;
        std::function<void()> method;
        float delay;
    };
    // NaN compares false with everything, so a plain test for a delay below zero would let it
    // through; it needs a case of its own.
    const Case cases[] = {
        {"negative delay", Note("neg"), -0.01f},
        {"NaN delay", Note("nan"), std::nanf("")},
        {"absent method", nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        TimerCall::RunLater(c.method, c.delay);
        // Checked straight after the call: nothing was queued at all, rather than queued and
        // skipped later.
        EXPECT_EQ(scene.pendingWaits(), 0u) << c.what;
    }
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_TRUE(ran.empty());
}

TEST_F(TimerCallTest, ZeroDelayRunsAtTheNextResumptionNeverInsideRunLater) {
    TimerCall::RunLater(Note("zero"), 0);
    EXPECT_TRUE(ran.empty());
    Step();
    EXPECT_EQ(ran, (Tags{"zero"}));

    // Asked during a frame, it waits for the following frame.
    auto* caller = scene.CreateObject("caller")->Add<CallsFromUpdate>();
    long runFrame = -1;
    caller->action = [&] { runFrame = scene.frameCount(); };
    Step();
    ASSERT_GE(caller->calledInFrame, 0);
    EXPECT_EQ(runFrame, -1);
    Step();
    // Asked for in the Update of frame n, the action runs in frame n + 1 even with a delay of
    // zero.
    EXPECT_EQ(runFrame, caller->calledInFrame + 1);

    // Asked from a running action, the same.
    ran.clear();
    TimerCall::RunLater(
        [&] {
            TimerCall::RunLater(Note("inner"), 0);
            ran.push_back("outer");
        },
        0);
    Step();
    EXPECT_EQ(ran, (Tags{"outer"}));
    Step();
    EXPECT_EQ(ran, (Tags{"outer", "inner"}));
}

TEST_F(TimerCallTest, ShorterDelayRunsFirstAndEachRunsOnce) {
    struct Case {
        float frame;  // real seconds per frame
        int frames;
    };
    // Fine frames, and one long frame in which both fall due.
    for (const Case& c : {Case{0.125f, 6}, Case{1.0f, 1}}) {
        ran.clear();
        // The longer delay is asked for first, so running in order of request would give the wrong
        // list.
        TimerCall::RunLater(Note("0.5"), 0.5f);
        TimerCall::RunLater(Note("0.2"), 0.2f);
        for (int i = 0; i < c.frames; ++i) Step(c.frame);
        EXPECT_EQ(ran, (Tags{"0.2", "0.5"})) << c.frame;
        // More frames after both have run would show a call that repeats.
        for (int i = 0; i < 4; ++i) Step(c.frame);
        EXPECT_EQ(ran.size(), 2u);
    }
}

TEST_F(TimerCallTest, DelayIsMeasuredInRealTime) {
    TimerCall::RunLater(Note("late"), 0.2f);
    // 0.125 s of real time is short of the 0.2 s delay; the next step makes 0.25 s and passes it.
    Step(0.0f, 0.125f);
    EXPECT_TRUE(ran.empty());
    Step(0.0f, 0.125f);  // game clock stopped, real time passed
    EXPECT_EQ(ran, (Tags{"late"}));

    ran.clear();
    TimerCall::RunLater(Note("real"), 0.2f);
    for (int i = 0; i < 5; ++i) Step(1.0f, 0.0f);  // game time alone does not count
    EXPECT_TRUE(ran.empty());
    Step(0.0f, 0.25f);
    EXPECT_EQ(ran, (Tags{"real"}));
}

TEST_F(TimerCallTest, DeactivatingOrDestroyingTheInstanceDropsPendingCalls) {
    struct Case {
        const char* what;
        // Takes the fixture as an argument because the holder is a new object in each round.
        std::function<void(TimerCallTest&)> stop;
    };
    const Case cases[] = {
        {"deactivated",
         [](TimerCallTest& t) {
             t.holder->SetActive(false);
             // Switched on again at once, so an empty list means the call was dropped and not just
             // held while the object was off.
             t.holder->SetActive(true);
         }},
        {"parent deactivated",
         [](TimerCallTest& t) {
             SceneObject* parent = t.scene.CreateObject("parent");
             t.holder->SetParent(parent);
             parent->SetActive(false);
             parent->SetActive(true);
         }},
        {"destroyed", [](TimerCallTest& t) { t.scene.DestroyImmediate(t.holder); }},
    };
    for (const Case& c : cases) {
        ran.clear();
        // The holder of the round before may be destroyed or sit under another parent, so each
        // round registers a fresh instance.
        holder = scene.CreateObject("timers");
        timers = holder->Add<TimerCall>();
        TimerCall::RunLater(Note("dropped"), 0.25f);
        // Half of the 0.25 s passes, so the call is still waiting when the instance is stopped.
        Step();
        c.stop(*this);
        for (int i = 0; i < 4; ++i) Step();
        EXPECT_TRUE(ran.empty()) << c.what;
    }
    // The destroyed instance is no longer registered.
    EXPECT_EQ(TimerCall::Instance(), nullptr);
    TimerCall::RunLater(Note("nobody"), 0);
    Step();
    EXPECT_TRUE(ran.empty());
}

TEST(TimerCallRegistration, NothingRunsWithoutAnAwakeInstance) {
    Scene scene;
    EXPECT_EQ(TimerCall::Instance(), nullptr);  // earlier scenes are gone with their instances
    SceneObject* off = scene.CreateObject("off");
    off->SetActive(false);
    off->Add<TimerCall>();  // not awake while its object is inactive
    EXPECT_EQ(TimerCall::Instance(), nullptr);
    int ran = 0;
    TimerCall::RunLater([&] { ++ran; }, 0);
    EXPECT_EQ(scene.pendingWaits(), 0u);
    scene.Frame(0.1f, 0.1f);
    EXPECT_EQ(ran, 0);
    // Activating the object wakes the component, and waking is what registers it.
    off->SetActive(true);
    EXPECT_NE(TimerCall::Instance(), nullptr);
}
