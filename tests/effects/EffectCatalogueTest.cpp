/*
 * Drives the concrete effects through a real scene and checks what they do to the object, label,
 * image or renderer they act on. A typical test queues an effect on the fixture's controller,
 * steps the scene and reads the result after chosen frames. The first step runs at life 0 and the
 * step that reaches the duration is the last, so with 1/8 s frames a 0.25 s effect takes three
 * steps and a 0.5 s effect takes five. The controller owns queued effects and frees them when they
 * end, so the raw pointers returned by Queue may be read only while their effect is still queued.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "effects/EFFChangeTexture.h"
#include "effects/EFFGravity.h"
#include "effects/EFFMove.h"
#include "effects/EFFMoveTo.h"
#include "effects/EFFOpacity.h"
#include "effects/EFFRotateX.h"
#include "effects/EFFRotateY.h"
#include "effects/EFFRotateZ.h"
#include "effects/EFFScale.h"
#include "effects/EFFScore.h"
#include "effects/EFFTurnActive.h"
#include "effects/EffectFixture.h"
#include "platform/Widgets.h"

using namespace rf;
using rf::test::EffectFixture;
using rf::test::kFrame;

namespace {

using EffectCatalogueTest = EffectFixture;

// Compares axis by axis within a tolerance, for positions and angles that need not come out
// bit-exact; values that must be exact are compared with EXPECT_EQ instead.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// ---- score label

TEST_F(EffectCatalogueTest, ScoreCountsToItsTargetOnTheLabel) {
    struct Case {
        int from, to;
    };
    UIText* label = obj->Add<UIText>();
    for (const Case& c : {Case{0, 7}, Case{0, -7}, Case{12, 3}}) {
        EFFScore* s = Queue<EFFScore>(c.from, c.to, 0.4f);
        EXPECT_TRUE(s->IsNext());
        EXPECT_EQ(s->effectTime, 0.4f);
        std::vector<int> shown;
        // The effect is freed in the pass that empties the queue, so s must not be used after this
        // loop; the label keeps the last number.
        while (pc->HasEffects()) {
            Step(0.05f);
            shown.push_back(std::stoi(label->text));
        }
        // Three samples are the least that can hold a start, an end and a value between them. The
        // assertion also guards front() and back() against an empty vector.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.front(), c.from);
        EXPECT_EQ(shown.back(), c.to);
        // Multiplying by the direction lets the same checks serve both ways of counting: going
        // from 0 to -7, a change from -2 to -3 is -1 * -1 = 1, which counts as progress.
        int dir = c.to > c.from ? 1 : -1;
        for (size_t i = 0; i + 1 < shown.size(); ++i) {
            EXPECT_GE((shown[i + 1] - shown[i]) * dir, 0) << "counts one way only";
            EXPECT_GE((c.to - shown[i]) * dir, 0) << "never past the target, frame " << i;
        }
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](int v) {
            return (v - c.from) * dir > 0 && (c.to - v) * dir > 0;
        })) << "counts through the values between";
    }
}

TEST(EFFScoreValue, TruncatesTowardZeroAndEndsExactly) {
    struct Case {
        int from, to;
        float c;
        int expected;
    };
    // The fraction is cut from the distance covered, not from the final value: 10 to 3 at 0.5
    // covers -3.5, cut to -3, giving 7, where cutting 6.5 would give 6. The last three rows need
    // exact ends although INT_MAX - INT_MIN does not fit an int and a float cannot hold 16777217.
    const Case cases[] = {
        {0, 7, 0.0f, 0},
        {0, 7, 0.5f, 3},
        {0, 7, 0.99f, 6},
        {0, 7, 1.0f, 7},
        {0, -7, 0.5f, -3},
        {0, -7, 0.99f, -6},
        {10, 3, 0.5f, 7},
        {-5, 5, 0.55f, 0},
        {INT_MIN, INT_MAX, 1.0f, INT_MAX},
        {INT_MAX, INT_MIN, 1.0f, INT_MIN},
        {0, 16777217, 1.0f, 16777217},
    };
    for (const Case& c : cases) {
        EFFScore s(c.from, c.to, 0.4f);
        EXPECT_EQ(s.ValueAt(c.c), c.expected) << c.from << " -> " << c.to << " at " << c.c;
    }
}

TEST_F(EffectCatalogueTest, ScoreShowsPlainDecimal) {
    UIText* label = obj->Add<UIText>();
    // With a duration of zero the only step already has coefficient 1, so a single frame shows the
    // target.
    Queue<EFFScore>(0, -1234567, 0.0f);
    Step();
    EXPECT_EQ(label->text, "-1234567");
}

// ---- movers

TEST_F(EffectCatalogueTest, MoveToStartsFromWhereTheObjectIsWhenItStarts) {
    EFFMoveTo* first = Queue<EFFMoveTo>(Vec3{4, 0, 0}, false, 0.5f, false);
    EFFMoveTo* second = Queue<EFFMoveTo>(Vec3{4, 4, 0}, false, 0.5f, false);
    Step();
    EXPECT_EQ(first->startPos(), Vec3::zero());
    EXPECT_EQ(obj->position(), Vec3::zero());  // the first step leaves the object in place
    while (pc->BackEffect() == second && pc->listEffects.size() == 2) Step();
    // The second started in the frame the first ended, from the first's end point.
    EXPECT_EQ(second->startPos(), (Vec3{4, 0, 0}));
    EXPECT_EQ(second->endPos(), (Vec3{4, 4, 0}));
    // The second mover had its step at life 0 in the frame the first ended, so this one is at life
    // 0.125: y has left 0 while x stays at 4.
    Step();
    EXPECT_EQ(obj->position().x, 4.0f);
    EXPECT_GT(obj->position().y, 0.0f);
    RunOut();
    EXPECT_EQ(obj->position(), (Vec3{4, 4, 0}));
}

TEST_F(EffectCatalogueTest, MoveToUsesLocalOrWorldSpace) {
    struct Case {
        bool local;
        Vec3 expectLocal, expectWorld;
    };
    SceneObject* parent = scene.CreateObject("parent");
    parent->SetPosition({10, 0, 0});
    obj->SetParent(parent, true);
    // The parent sits at x = 10, so the same target (1, 2, 0) ends at world x = 1 + 10 = 11 when
    // taken as local, and at local x = 1 - 10 = -9 when taken as world.
    for (const Case& c : {Case{true, {1, 2, 0}, {11, 2, 0}}, Case{false, {-9, 2, 0}, {1, 2, 0}}}) {
        obj->SetLocalPosition({0, 0, 0});
        EFFMoveTo* m = Queue<EFFMoveTo>(Vec3{1, 2, 0}, c.local, 0.25f, false);
        Step();
        // The start is recorded in the same space as the target: the object at local zero starts
        // from 0 or from the parent's 10.
        EXPECT_EQ(m->startPos(), (c.local ? Vec3{0, 0, 0} : Vec3{10, 0, 0}));
        RunOut();
        ExpectNear(obj->localPosition(), c.expectLocal);
        ExpectNear(obj->position(), c.expectWorld);
    }
}

TEST_F(EffectCatalogueTest, MoveIsRelativeToTheStartPosition) {
    obj->SetLocalPosition({1, 2, 3});
    Queue<EFFMove>(Vec3{0, 1, 0}, 0.25f, false);
    Step();
    EXPECT_EQ(obj->localPosition(), (Vec3{1, 2, 3}));
    Step();
    EXPECT_GT(obj->localPosition().y, 2.0f);
    EXPECT_LT(obj->localPosition().y, 3.0f);
    // Third step, life 0.25: the offset is complete and the effect leaves the queue.
    Step();
    EXPECT_FALSE(pc->HasEffects());
    EXPECT_EQ(obj->localPosition(), (Vec3{1, 3, 3}));
}

// ---- rotations

TEST_F(EffectCatalogueTest, RotationRewritesOnlyItsOwnAngle) {
    struct Case {
        const char* axis;
        Vec3 expectFirst, expectEnd;
    };
    // The first step already replaces the effect's own angle with its start value 0, whatever the
    // object had; the other two keep their 10, 20 or 30.
    const Case cases[] = {
        {"x", {0, 20, 30}, {50, 20, 30}},
        {"y", {10, 0, 30}, {10, 50, 30}},
        {"z", {10, 20, 0}, {10, 20, 50}},
    };
    for (const Case& c : cases) {
        obj->SetLocalEulerAngles({10, 20, 30});
        std::string axis = c.axis;
        if (axis == "x") Queue<EFFRotateX>(0.0f, 50.0f, 0.5f, false);
        if (axis == "y") Queue<EFFRotateY>(0.0f, 50.0f, 0.5f, false);
        if (axis == "z") Queue<EFFRotateZ>(0.0f, 50.0f, 0.5f, false);
        Step();
        ExpectNear(obj->localEulerAngles(), c.expectFirst, 1e-3f);
        while (pc->HasEffects()) {
            Step();
            Vec3 e = obj->localEulerAngles();
            // The two other angles stay put on every step.
            for (int i = 0; i < 3; ++i)
                if (i != axis[0] - 'x') {
                    // The letter minus 'x' gives 0, 1 or 2, the index of the rotated angle, which
                    // is left out of this check because it is changing.
                    EXPECT_NEAR(e[i], c.expectEnd[i], 1e-3f) << axis << " step";
                }
        }
        ExpectNear(obj->localEulerAngles(), c.expectEnd, 1e-3f);
    }
}

// ---- scale

TEST_F(EffectCatalogueTest, ScaleSetsItsStartSizeAndEndsExactly) {
    struct Case {
        EFFScale fx;
        Vec3 from, to;
    };
    const Case cases[] = {
        {EFFScale(1.0f, 3.0f, 0.5f, false), {1, 1, 1}, {3, 3, 3}},
        {EFFScale(Vec3{1, 2, 3}, Vec3{2, 4, 6}, 0.5f, false), {1, 2, 3}, {2, 4, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fx._from, c.from);
        EXPECT_EQ(c.fx._to, c.to);
        // A size that matches neither end of either case, so the next check passes only if the
        // effect writes its start size itself.
        obj->SetLocalScale({5, 5, 5});
        // Queues a copy; the effect in the table stays unstarted.
        Queue<EFFScale>(c.fx);
        Step();
        EXPECT_EQ(obj->localScale(), c.from);  // whatever the scale was before
        Step();
        Vec3 mid = obj->localScale();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(mid[i], c.from[i]);
            EXPECT_LT(mid[i], c.to[i]);
        }
        // All axes move by the same share of their way.
        EXPECT_NEAR((mid.x - c.from.x) / (c.to.x - c.from.x),
                    (mid.z - c.from.z) / (c.to.z - c.from.z), 1e-5f);
        RunOut();
        EXPECT_EQ(obj->localScale(), c.to);
    }
}

// ---- gravity

TEST_F(EffectCatalogueTest, GravityDefaultsAndLetsFollowersStart) {
    EFFGravity def;
    EXPECT_EQ(def.effectTime, 2.0f);
    EXPECT_TRUE(def.IsNext());
    EXPECT_EQ(def.mVelocity, (Vec3{0, 0.2f, 0}));
    EFFGravity custom(Vec3{1, 0, 0});
    EXPECT_EQ(custom.effectTime, 2.0f);
    EXPECT_TRUE(custom.IsNext());
    EXPECT_EQ(custom.mVelocity, (Vec3{1, 0, 0}));

    // Gravity reports IsNext, so the scale queued behind it starts in the same frame instead of
    // waiting two seconds.
    Queue<EFFGravity>();
    EFFScale* behind = Queue<EFFScale>(1.0f, 2.0f, 1.0f, false);
    Step();
    EXPECT_TRUE(behind->isStarted());
}

TEST_F(EffectCatalogueTest, GravityMovesAWholeVelocityPerFrameUntilItsTimeIsUp) {
    Queue<EFFGravity>();
    Step();
    // v = 0.2 - 0.5 * 0.125, and the whole of v is added in the frame.
    EXPECT_FLOAT_EQ(obj->position().y, 0.1375f);
    Step();
    EXPECT_FLOAT_EQ(obj->position().y, 0.1375f + 0.075f);
    // Steps at life 0 .. 1.875 move (16 in all); the one at life 2 does nothing.
    for (int i = 0; i < 14; ++i) Step();
    float atLastMove = obj->position().y;
    // After step n the velocity is 0.2 - 0.0625 * n, and 1 + 2 + ... + 16 = 16 * 17 / 2 = 136, so
    // the sum is 3.2 - 8.5 = -5.3.
    EXPECT_NEAR(atLastMove, 16 * 0.2f - 0.0625f * (16 * 17 / 2), 1e-4f);
    ASSERT_TRUE(pc->HasEffects());
    Step();
    EXPECT_FALSE(pc->HasEffects());
    EXPECT_EQ(obj->position().y, atLastMove);
}

// ---- late switches

TEST_F(EffectCatalogueTest, TurnActiveSwitchesOnlyOnTheFinalStep) {
    struct Case {
        bool startActive, activate;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SceneObject* child = scene.CreateObject("child", obj);
        child->SetActive(c.startActive);
        Queue<EFFTurnActive>(c.activate, 0.5f, false)->SetTargetObjName("child");
        // These four steps run at life 0, 0.125, 0.25 and 0.375; the switch comes with the fifth,
        // at 0.5. In the second case the child must be found by name while it is inactive.
        for (int i = 0; i < 4; ++i) {
            Step();
            EXPECT_EQ(child->activeSelf(), c.startActive) << "frame " << i;
        }
        Step();
        EXPECT_FALSE(pc->HasEffects());
        EXPECT_EQ(child->activeSelf(), c.activate);
        // The name lookup takes the first child that matches, so a leftover from this case would
        // be picked instead of the next case's child.
        scene.DestroyImmediate(child);
    }
}

TEST_F(EffectCatalogueTest, ChangeTextureSwapsTheRenderersSpriteLate) {
    SceneObject* elsewhere = scene.CreateObject("sprite");
    auto* sr = elsewhere->Add<SpriteRenderer>();
    auto oldTex = std::make_shared<Texture>();
    auto old = std::make_shared<Sprite>();
    old->texture = oldTex;
    old->rect = {2, 3, 4, 5};
    // Differs from the centre pivot expected later, which shows that the new sprite takes over the
    // old rect but not the old pivot.
    old->pivot = {0, 0};
    sr->sprite = old;
    auto tex = std::make_shared<Texture>();
    tex->width = 64;
    tex->height = 32;

    Queue<EFFChangeTexture>(sr, tex, 0.5f, false);
    for (int i = 0; i < 4; ++i) {
        Step();
        EXPECT_EQ(sr->sprite, old) << "frame " << i;
    }
    Step();
    EXPECT_FALSE(pc->HasEffects());
    ASSERT_NE(sr->sprite, old);
    EXPECT_EQ(sr->sprite->texture, tex);
    EXPECT_EQ(sr->sprite->rect, (Rect{2, 3, 4, 5}));
    EXPECT_EQ(sr->sprite->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(old->texture, oldTex);  // the old sprite is replaced, not edited

    // A renderer that shows no sprite yet gets the whole texture.
    sr->sprite = nullptr;
    Queue<EFFChangeTexture>(sr, tex, 0.0f, false);
    Step();
    ASSERT_NE(sr->sprite, nullptr);
    EXPECT_EQ(sr->sprite->rect, (Rect{0, 0, 64, 32}));
}

TEST_F(EffectCatalogueTest, ChangeTextureWithAGoneRendererChangesNothing) {
    SceneObject* elsewhere = scene.CreateObject("sprite");
    auto* sr = elsewhere->Add<SpriteRenderer>();
    EFFChangeTexture* fx = Queue<EFFChangeTexture>(sr, std::make_shared<Texture>(), 0.25f, false);
    scene.DestroyImmediate(elsewhere);
    // The effect's reference to the renderer turns false once the object is destroyed, which lets
    // the remaining steps run without touching it.
    EXPECT_FALSE(fx->_renderer);
    EXPECT_EQ(RunOut(), 3);
}

// ---- opacity

TEST_F(EffectCatalogueTest, OpacityFadesTheImageAlphaOnly) {
    UIImage* img = obj->Add<UIImage>();
    // The alpha 0.3 is neither end of the fade, so reading 1 after the first step proves that the
    // effect set it.
    img->color = {0.2f, 0.4f, 0.6f, 0.3f};
    Queue<EFFOpacity>(1.0f, 0.0f, 0.5f, false);
    Step();
    EXPECT_EQ(img->color.a, 1.0f);
    Step();
    EXPECT_GT(img->color.a, 0.0f);
    EXPECT_LT(img->color.a, 1.0f);
    RunOut();
    EXPECT_EQ(img->color, (ColorRGBA{0.2f, 0.4f, 0.6f, 0.0f}));
}

namespace {
// Counts onStart calls on top of the opacity behaviour.
struct CountingOpacity : EFFOpacity {
    // The counter lives in the test, since it is read after the queue has freed the effect.
    int* starts;
    CountingOpacity(int* s) : EFFOpacity(0.25f, 0.75f, 0.25f, false), starts(s) {}
    void onStart() override {
        ++*starts;
        // The base call must stay, because it is what applies the start alpha.
        EFFOpacity::onStart();
    }
};
}  // namespace

TEST_F(EffectCatalogueTest, OpacitySetsTheStartAlphaWhenItStarts) {
    UIImage* img = obj->Add<UIImage>();
    int starts = 0;
    CountingOpacity* fx = Queue<CountingOpacity>(&starts);
    fx->Start();  // started by hand: the queue must not start it again
    EXPECT_EQ(img->color.a, 0.25f);
    RunOut();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(img->color.a, 0.75f);
}

// ---- effects that need a component skip targets without one

TEST_F(EffectCatalogueTest, EffectsNeedingAWidgetSkipTargetsWithoutOne) {
    SceneObject* bare = scene.CreateObject("bare", obj);
    // The label and image sit on the carrier, so a fallback from the named child to its parent
    // would show up as changed text or colour.
    UIText* label = obj->Add<UIText>();
    label->text = "keep";
    UIImage* img = obj->Add<UIImage>();
    Queue<EFFScore>(0, 9, 0.25f)->SetTargetObjName("bare");
    Queue<EFFOpacity>(0.0f, 0.5f, 0.25f, false)->SetTargetObjName("bare");
    // The score effect lets its follower run along, so both finish in the same three frames; one
    // after the other would take five.
    EXPECT_EQ(RunOut(), 3);
    EXPECT_EQ(label->text, "keep");
    EXPECT_EQ(img->color, ColorRGBA::white());
    EXPECT_EQ(bare->componentCount(), 0u);
}
