#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "effects/EFFScale.h"
#include "effects/Effect.h"
#include "effects/EffectFixture.h"
#include "effects/ParticleController.h"

using namespace rf;
using rf::test::EffectFixture;
using rf::test::kFrame;

namespace {

// What the probes saw; outlives them, since the queue frees an effect when it ends.
struct Record {
    std::vector<std::string> log;  // "tag.start@frame", "tag.update@frame"
    std::map<std::string, std::vector<float>> life, coeff;
};

struct Probe : Effect {
    std::string tag;
    Record* rec;
    Probe(std::string t, float fxTime, bool next, Record* r)
        : Effect(fxTime, next), tag(std::move(t)), rec(r) {}
    void Mark(const char* what) {
        rec->log.push_back(tag + "." + what + "@" + std::to_string(clock()->frameCount()));
    }
    void onStart() override { Mark("start"); }
    void Update() override {
        Mark("update");
        rec->life[tag].push_back(GetLifeTime());
        rec->coeff[tag].push_back(GetCoeff());
    }
};

struct EffectQueueTest : EffectFixture {
    Record rec;
    std::vector<std::string>& log = rec.log;
    Probe* Add(const char* tag, float fxTime, bool next) {
        return Queue<Probe>(tag, fxTime, next, &rec);
    }
    float LastLife(const std::string& tag) { return rec.life.at(tag).back(); }
    float LastCoeff(const std::string& tag) { return rec.coeff.at(tag).back(); }
    // The tags updated in the given frame, in order.
    std::vector<std::string> UpdatedIn(long frame) const {
        std::vector<std::string> out;
        std::string suffix = ".update@" + std::to_string(frame);
        for (const auto& e : log)
            if (e.size() > suffix.size() &&
                e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(e.substr(0, e.size() - suffix.size()));
        return out;
    }
    using Tags = std::vector<std::string>;
};

}  // namespace

TEST_F(EffectQueueTest, EmptyQueueHasNothingToStep) {
    EXPECT_FALSE(pc->HasEffects());
    EXPECT_EQ(pc->BackEffect(), nullptr);
    pc->UpdateEffects();
    Step();
    EXPECT_FALSE(pc->HasEffects());
    EXPECT_EQ(pc->BackEffect(), nullptr);
    EXPECT_EQ(pc->AddEffect(nullptr), nullptr);
    EXPECT_FALSE(pc->HasEffects());
}

TEST_F(EffectQueueTest, AddEffectAppendsAimsAtTheOwnObjectAndKeepsOwnership) {
    SceneObject* other = scene.CreateObject("other");
    auto fx = std::make_unique<Probe>("A", 1, false, &rec);
    fx->SetTargetObj(other);
    Probe* a = pc->AddEffect(std::move(fx));
    Probe* b = Add("B", 1, false);
    EXPECT_EQ(a->GetTargetObj(), obj);  // the earlier target is overwritten
    EXPECT_TRUE(pc->HasEffects());
    EXPECT_EQ(pc->BackEffect(), b);
    ASSERT_EQ(pc->listEffects.size(), 2u);
    EXPECT_EQ(pc->listEffects[0].get(), a);
    EXPECT_FALSE(a->isStarted());
    EXPECT_EQ(a->GetLifeTime(), 0);
}

TEST_F(EffectQueueTest, CoefficientEasesOutAndReachesExactlyOne) {
    struct Case {
        float duration, life, expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f},         {1.0f, 0.25f, 0.38268343f}, {1.0f, 0.5f, 0.70710677f},
        {0.5f, 0.25f, 0.70710677f}, {1.0f, 1.0f, 1.0f},         {1.0f, 3.0f, 1.0f},
        {-1.0f, 0.5f, 0.0f},        {-1.0f, 0.0f, 0.0f},
    };
    Step(4.0f);  // move the clock away from 0 so that timeStart matters
    for (const Case& c : cases) {
        Probe e("e", c.duration, false, &rec);
        e.SetTargetObj(obj);  // the clock of obj's scene
        e.start = true;
        e.timeStart = scene.time() - c.life;
        EXPECT_FLOAT_EQ(e.GetCoeff(), c.expected)
            << "duration " << c.duration << " life " << c.life;
        if (c.expected == 1.0f) {
            EXPECT_EQ(e.GetCoeff(), 1.0f);
        }
    }
}

TEST_F(EffectQueueTest, NotStartedEffectsHaveLifeZero) {
    struct Case {
        float duration;
        bool endedBeforeStart;
    };
    const Case cases[] = {{0.0f, true}, {-1.0f, true}, {-0.5f, true}, {0.5f, false}};
    Step(2.0f);
    for (const Case& c : cases) {
        Probe e("e", c.duration, false, &rec);
        EXPECT_EQ(e.GetLifeTime(), 0);
        EXPECT_EQ(e.GetCoeff(), c.duration == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(e.IsEnd(), c.endedBeforeStart) << c.duration;
    }
}

TEST_F(EffectQueueTest, EffectsWithoutDurationGetOneStepAndTheNextStartsAtOnce) {
    // A zero duration applies the end value on its only step; -1 means "no duration" (0).
    struct Case {
        float duration, coeff;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{-1.0f, 0.0f}}) {
        log.clear();
        rec.coeff.clear();
        Add("Z", c.duration, false);
        Probe* b = Add("B", 1, false);
        Step();
        long f = scene.frameCount();
        EXPECT_EQ(UpdatedIn(f), (Tags{"Z", "B"})) << c.duration;
        EXPECT_EQ(log[0], "Z.start@" + std::to_string(f));  // onStart before the update
        EXPECT_EQ(rec.coeff["Z"], (std::vector<float>{c.coeff}));
        EXPECT_EQ(pc->BackEffect(), b);
        Step();
        EXPECT_EQ(UpdatedIn(f + 1), (Tags{"B"}));
        pc->ClearEffects();
    }
}

TEST_F(EffectQueueTest, FirstStepRunsAtLifeZero) {
    Add("B", 0.25f, false);
    Step();
    EXPECT_EQ(LastLife("B"), 0);
    EXPECT_EQ(LastCoeff("B"), 0);  // an interpolating effect first applies its start value
}

TEST_F(EffectQueueTest, NextLetsTheFollowerRunAlongAndTheFirstBlockerHoldsTheRest) {
    // A (next) and B start together; C waits for B however long A runs.
    struct Case {
        float aDuration;
        std::vector<Tags> framesFrom1;  // updated tags in frames 1, 2, ...
    };
    const Case cases[] = {
        // B ends at life 0.25 (frame 3) while A runs on; C starts in that frame.
        {1.0f, {{"A", "B"}, {"A", "B"}, {"A", "B", "C"}, {"A", "C"}, {"A", "C"}, {"A"}}},
        // A ends first (frame 2); B moves up front and C still waits for it.
        {0.125f, {{"A", "B"}, {"A", "B"}, {"B", "C"}, {"C"}, {"C"}, {}}},
    };
    for (const Case& c : cases) {
        pc->ClearEffects();
        log.clear();
        Add("A", c.aDuration, true);
        Add("B", 0.25f, false);
        Add("C", 0.25f, false);
        long first = scene.frameCount() + 1;
        for (size_t i = 0; i < c.framesFrom1.size(); ++i) {
            Step();
            EXPECT_EQ(UpdatedIn(first + static_cast<long>(i)), c.framesFrom1[i])
                << "A lasts " << c.aDuration << ", frame " << i + 1;
        }
    }
}

TEST_F(EffectQueueTest, EndValueIsAppliedOnTheFinalStepWhateverTheFrameRate) {
    // Steps at life 0, 0.2 and 0.4: the last one overshoots the 0.3 s duration.
    Add("A", 0.3f, false);
    for (int i = 0; i < 3; ++i) Step(0.2f);
    EXPECT_FALSE(pc->HasEffects());
    EXPECT_EQ(rec.coeff["A"].size(), 3u);
    EXPECT_EQ(LastCoeff("A"), 1.0f);
}

TEST_F(EffectQueueTest, InactiveControllerCatchesUpWhenReactivated) {
    Add("A", 0.5f, false);
    Add("B", 2.0f, true);
    Add("C", 0.5f, false);
    Step();
    obj->SetActive(false);
    for (int i = 0; i < 8; ++i) Step();  // 1 s with no steps
    log.clear();
    obj->SetActive(true);
    Step();
    // A has passed its end: one final step with coefficient 1, then B and C start fresh.
    EXPECT_EQ(UpdatedIn(scene.frameCount()), (Tags{"A", "B", "C"}));
    EXPECT_EQ(LastCoeff("A"), 1.0f);
    EXPECT_FLOAT_EQ(LastLife("A"), 1.125f);
    EXPECT_EQ(LastLife("B"), 0);
    EXPECT_EQ(LastLife("C"), 0);
    // A running effect jumps to its value for the whole time that went by.
    for (int i = 0; i < 8; ++i) Step();
    obj->SetActive(false);
    for (int i = 0; i < 4; ++i) Step();
    obj->SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(LastLife("B"), 1.625f);
    EXPECT_FLOAT_EQ(LastCoeff("B"), std::sin(1.625f / 2.0f * 0.5f * 3.1415927f));
}

namespace {
// Queues one probe into a controller during its own Update, after the controller stepped.
struct LateAdder : ComponentOf<LateAdder> {
    ParticleController* into = nullptr;
    Record* rec = nullptr;
    Probe* added = nullptr;
    void Update() override {
        if (!added) added = into->AddEffect(std::make_unique<Probe>("L", 1, false, rec));
    }
};
}  // namespace

TEST_F(EffectQueueTest, EffectAddedAfterTheStepOfAFrameStartsInTheNext) {
    LateAdder* adder = scene.CreateObject("late")->Add<LateAdder>();
    adder->into = pc;
    adder->rec = &rec;
    Step();
    ASSERT_NE(adder->added, nullptr);
    EXPECT_FALSE(adder->added->isStarted());
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_TRUE(adder->added->isStarted());
    EXPECT_EQ(adder->added->timeStart, scene.time());
}

TEST_F(EffectQueueTest, ClearEffectsMidPulseLeavesTheIntermediateSize) {
    Queue<EFFScale>(1.0f, 2.0f, 0.5f, false);
    Queue<EFFScale>(2.0f, 1.0f, 0.5f, false);
    Step();
    Step();
    Step();
    Vec3 mid = obj->localScale();
    EXPECT_GT(mid.x, 1.0f);
    EXPECT_LT(mid.x, 2.0f);
    pc->ClearEffects();
    EXPECT_FALSE(pc->HasEffects());
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(obj->localScale(), mid);
}

namespace {
// Empties its own queue from inside its step and queues a follow-up.
struct Clearer : Effect {
    ParticleController* pc;
    Record* rec;
    Clearer(ParticleController* p, Record* r) : Effect(1, true), pc(p), rec(r) {}
    void Update() override {
        pc->ClearEffects();
        pc->AddEffect(std::make_unique<Probe>("after", 1, false, rec));
        rec->log.push_back("cleared");  // this effect must still be alive here
    }
};
}  // namespace

TEST_F(EffectQueueTest, ClearingFromInsideAnEffectStopsTheStepSafely) {
    Queue<Clearer>(pc, &rec);
    Add("behind", 1, false);
    Step();
    EXPECT_EQ(log, (Tags{"cleared"}));  // "behind" was dropped, "after" waits a frame
    ASSERT_EQ(pc->listEffects.size(), 1u);
    Step();
    EXPECT_EQ(UpdatedIn(scene.frameCount()), (Tags{"after"}));
}

TEST_F(EffectQueueTest, ChildNameSelectsTheFirstDirectChildOfThatName) {
    SceneObject* a = scene.CreateObject("a", obj);
    SceneObject* b1 = scene.CreateObject("b", obj);
    SceneObject* b2 = scene.CreateObject("b", obj);
    scene.CreateObject("grand", a);
    struct Case {
        const char* name;
        SceneObject* expected;
    };
    const Case cases[] = {{"", obj}, {"a", a}, {"b", b1}, {"grand", nullptr}, {"B", nullptr}};
    for (const Case& c : cases) {
        Probe e("e", 1, false, &rec);
        e.SetTargetObj(obj);
        e.SetTargetObjName(c.name);
        EXPECT_EQ(e.GetTargetObj(), c.expected) << c.name;
    }

    // The found child is cached until it is destroyed; then the search runs again.
    Probe e("e", 1, false, &rec);
    e.SetTargetObj(obj);
    e.SetTargetObjName("b");
    EXPECT_EQ(e.GetTargetObj(), b1);
    b1->name = "renamed";
    EXPECT_EQ(e.GetTargetObj(), b1);
    scene.DestroyImmediate(b1);
    EXPECT_EQ(e.GetTargetObj(), b2);

    Probe none("n", 1, false, &rec);
    none.SetTargetObjName("b");
    EXPECT_EQ(none.GetTargetObj(), nullptr);  // a name without a target finds nothing
}

TEST_F(EffectQueueTest, EffectOnANamedChildLeavesTheCarrierAlone) {
    SceneObject* child = scene.CreateObject("ring", obj);
    EFFScale* s = Queue<EFFScale>(1.0f, 3.0f, 0.25f, false);
    s->SetTargetObjName("ring");
    RunOut();
    EXPECT_EQ(child->localScale(), (Vec3{3, 3, 3}));
    EXPECT_EQ(obj->localScale(), Vec3::one());

    // A name that matches no child: the effect steps harmlessly and ends.
    Queue<EFFScale>(1.0f, 3.0f, 0.25f, false)->SetTargetObjName("missing");
    EXPECT_LT(RunOut(), 200);
    EXPECT_EQ(obj->localScale(), Vec3::one());
}

TEST_F(EffectQueueTest, DestroyingTheCarrierDiscardsTheQueue) {
    Add("A", 1, false);
    Step();
    scene.DestroyImmediate(obj);
    Step();
    Step();
    EXPECT_EQ(UpdatedIn(scene.frameCount()), Tags{});
}

TEST_F(EffectQueueTest, CopiedControllerStartsEmpty) {
    Add("A", 1, false);
    SceneObject* copy = scene.Instantiate(obj);
    auto* cpc = copy->Get<ParticleController>();
    ASSERT_NE(cpc, nullptr);
    EXPECT_FALSE(cpc->HasEffects());
    EXPECT_TRUE(pc->HasEffects());
}
