/*
 * Drives the in-game HUD by calling its methods directly, stepping the scene where something is
 * animated, and then reading the text, colours, fill and scale left on the widgets. The first
 * fixture wires a HUD with just the parts its basic rules need; the second builds on it with
 * canvas groups, a glow and a track for the visual effects. The current level and best score don't
 * come in through the calls but from GlobalDataCenter, opened on each test's own scene. The HUD
 * remembers what it last showed, so the order of calls within a test matters: points popped are
 * the difference from the previous score.
 */
#include <gtest/gtest.h>

#include "core/Contrast.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/UISettingView.h"

using namespace rf;

namespace {

struct UISettingViewTest : ::testing::Test {
    // Declared before the run scope, which takes its services, so it is built first and destroyed
    // last.
    Scene scene;
    GlobalDataCenter::RunScope open{scene.services()};
    UISettingView* hud = nullptr;

    // Creates the widget under the HUD object, so hud has to be set before this is called.
    UIText* Text(const char* name) {
        return scene.CreateObject(name, hud->sceneObject())->Add<UIText>();
    }
    UIImage* Image(const char* name, SceneObject* parent) {
        return scene.CreateObject(name, parent)->Add<UIImage>();
    }

    void SetUp() override {
        hud = scene.CreateObject("HUD")->Add<UISettingView>();
        hud->m_txtNumL = Text("NumL");
        hud->m_txtNumR = Text("NumR");
        hud->m_txtScore = Text("Score");
        hud->m_imgBar = Image("Bar", hud->sceneObject());
        hud->m_core = scene.CreateObject("Core", hud->sceneObject());
        hud->m_circleBar = scene.CreateObject("Circle", hud->sceneObject());
        hud->m_imgCircleBar = Image("CircleFill", hud->m_circleBar);
        hud->m_objWarning = scene.CreateObject("Warning", hud->sceneObject());
    }
    // A frame exactly as long as the fixed step, so that the meter's movement can be counted in
    // steps.
    void FixedStep() { scene.Frame(scene.fixedDeltaTime(), scene.fixedDeltaTime()); }
};

}  // namespace

// The right-hand number is the current level plus one, 8 for level 7. The score text carries a
// colour tag, so shownScores() is the way to get the plain number.
TEST_F(UISettingViewTest, UpdateUIShowsLevelsProgressAndScore) {
    GlobalDataCenter::Instance()->level(7);
    hud->UpdateUI(0.5f, 42);
    EXPECT_EQ(hud->m_txtNumL->text, "7");
    EXPECT_EQ(hud->m_txtNumR->text, "8");
    EXPECT_FLOAT_EQ(hud->m_imgBar->fillAmount, 0.5f);
    EXPECT_EQ(hud->m_txtScore->text, "<color=#8f4043>42</color>");
    EXPECT_EQ(hud->shownScores(), 42);
}

TEST_F(UISettingViewTest, FireBarStartsEmptyWhenShownAndKeepsItsFillWhenRecoloured) {
    // This has to run before the meter is shown, or the HUD's Start would come later and hide it
    // again.
    FixedStep();  // Start hides the meter
    EXPECT_FALSE(hud->fireBarShown());
    // A leftover target set while the meter is hidden; showing it must clear this, or the bar
    // would begin to fill by itself.
    hud->m_targetCircleAmount = 0.9f;
    hud->ShowFireBar(true, ColorRGBA::white());
    EXPECT_TRUE(hud->m_circleBar->activeSelf());
    EXPECT_EQ(hud->circleFill(), 0.0f);
    EXPECT_EQ(hud->m_targetCircleAmount, 0.0f) << "a change of visibility resets the target";
    hud->m_targetCircleAmount = 1;
    // Each step closes half the remaining gap to the target of 1: 0.5, 0.75, then 0.875.
    for (int i = 0; i < 3; ++i) FixedStep();
    EXPECT_FLOAT_EQ(hud->circleFill(), 0.875f);
    // The meter is already visible, so this call changes only the colour and leaves the fill
    // alone. The alpha ends at 0.85 although the colour passed in has 1.
    hud->ShowFireBar(true, ColorRGBA::red());
    EXPECT_FLOAT_EQ(hud->circleFill(), 0.875f);
    EXPECT_EQ(hud->m_imgCircleBar->color, (ColorRGBA{1, 0, 0, 0.85f}));
}

TEST_F(UISettingViewTest, SetColorTintsDirectChildImagesKeepingTheirAlpha) {
    UIImage* a = Image("A", hud->m_core);
    a->color = {0.2f, 0.2f, 0.2f, 0.3f};
    // Placed under A rather than under the core, which makes it a grandchild that the tint must
    // not reach.
    UIImage* deep = Image("Deep", a->sceneObject());
    hud->SetColor({0.1f, 0.5f, 0.9f, 1});
    EXPECT_EQ(a->color, (ColorRGBA{0.1f, 0.5f, 0.9f, 0.3f}));
    EXPECT_EQ(deep->color, ColorRGBA::white()) << "grandchildren are left alone";
}

TEST_F(UISettingViewTest, WarningFollowsTheCall) {
    hud->ShowWarningFire(true);
    EXPECT_TRUE(hud->m_objWarning->activeSelf());
    hud->ShowWarningFire(false);
    EXPECT_FALSE(hud->m_objWarning->activeSelf());
}

namespace {

// The HUD with the parts around its rules, as the content has them.
struct UISettingViewLookTest : UISettingViewTest {
    // The effects act on whole groups: the tests read scale for punches and pulses, alpha for
    // fades and offset for the rise of the popped points.
    CanvasGroup *scoreGroup = nullptr, *plusGroup = nullptr, *meterGroup = nullptr, *glow = nullptr;
    // The base SetUp comes first because it creates the HUD that these parts hang from. All are
    // wired before the frame that runs Start.
    void SetUp() override {
        UISettingViewTest::SetUp();
        scoreGroup = hud->m_txtScore->sceneObject()->Add<CanvasGroup>();
        hud->m_txtPlus = Text("Plus");
        plusGroup = hud->m_txtPlus->sceneObject()->Add<CanvasGroup>();
        hud->m_txtBest = Text("Best");
        meterGroup = hud->m_circleBar->Add<CanvasGroup>();
        glow = scene.CreateObject("Glow", hud->sceneObject())->Add<CanvasGroup>();
        hud->m_fireGlow = glow;
        hud->m_imgTrack = Image("Track", hud->sceneObject());
        hud->m_imgPlateR = Image("Plate", hud->sceneObject());
        Frame();  // Start
    }
    // Runs n frames of 1/60 s, so Frame(15) is a quarter of a second.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) scene.Frame(1.0f / 60, 1.0f / 60);
    }
};

}  // namespace

TEST_F(UISettingViewLookTest, EverySmashPunchesTheScoreAndOneWorthMoreThanOnePopsItsPoints) {
    hud->UpdateUI(0.1f, 1);
    Frame();
    EXPECT_GT(scoreGroup->scale, 1.1f);
    EXPECT_EQ(hud->m_txtPlus->text, "") << "a smash worth one point pops nothing";
    Frame(15);
    EXPECT_FLOAT_EQ(scoreGroup->scale, 1) << "settled within 0.2 s";

    // The score goes from 1 to 3, so the popped text is the difference, +2.
    hud->UpdateUI(0.2f, 3);  // fire mode scores two a smash
    Frame();
    EXPECT_EQ(hud->m_txtPlus->text, "+2");
    EXPECT_GT(plusGroup->alpha, 0.9f);
    Frame(20);
    EXPECT_LT(plusGroup->offset.y, -20) << "it rises";
    // With the frames above this makes 41, about 0.68 s, which is past the 0.6 s the pop may last.
    Frame(20);
    EXPECT_FLOAT_EQ(plusGroup->alpha, 0) << "and is gone within 0.6 s";

    Frame(30);
    // The score jumps by 37 while progress returns to 0. Without an exception for this, the HUD
    // would punch the score and pop +37.
    hud->UpdateUI(0, 40);  // a win carries the score on: no smash, no punch, no pop
    Frame();
    EXPECT_FLOAT_EQ(scoreGroup->scale, 1);
    EXPECT_FLOAT_EQ(plusGroup->alpha, 0);
}

// Nothing is shown while no best is stored, even with a score of 12. After that the larger of the
// two shows: 30 against 13 stays 30, and 31 against 30 becomes 31.
TEST_F(UISettingViewLookTest, TheBestShowsOnceThereIsOneAndFollowsARunThatBeatsIt) {
    hud->UpdateUI(0.1f, 12);
    EXPECT_EQ(hud->m_txtBest->text, "") << "nothing to beat yet";
    GlobalDataCenter::Instance()->bestScores(30);
    hud->UpdateUI(0.2f, 13);
    EXPECT_EQ(hud->m_txtBest->text, "BEST 30");
    hud->UpdateUI(0.9f, 31);
    EXPECT_EQ(hud->m_txtBest->text, "BEST 31");
    EXPECT_EQ(hud->shownBest(), 31);
}

TEST_F(UISettingViewLookTest, NumbersAndTrackTakeTheShadeThatReadsOnTheLevelsColour) {
    // The colour is written as bytes and divided into the 0 to 1 range: 0x2B is 43, giving about
    // 0.169.
    const ColorRGBA ink{0x2B / 255.0f, 0x2D / 255.0f, 0x42 / 255.0f, 1};
    const struct {
        const char* what;
        ColorRGBA ball;
        ColorRGBA shade;
    } cases[] = {
        {"yellow", {0.98f, 0.98f, 0.02f, 1}, ink},
        {"mint", {0.02f, 0.98f, 0.66f, 1}, ink},
        {"blue", {0.14f, 0.42f, 0.98f, 1}, ColorRGBA::white()},
        {"violet", {0.5f, 0.26f, 0.98f, 1}, ColorRGBA::white()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hud->SetColor(c.ball);
        hud->FitReadable(c.ball);
        EXPECT_EQ(hud->m_txtNumL->color, c.shade) << "on the current level's badge";
        EXPECT_EQ(hud->m_txtNumR->color, c.ball) << "the next level's number in the colour";
        EXPECT_EQ(hud->m_imgTrack->color, c.shade) << "the fill runs on it";
        EXPECT_EQ(hud->m_imgPlateR->color, c.shade);
        // Whichever shade is picked must reach a contrast ratio of 3 against the ball's colour, so
        // a new case with the wrong shade fails here as well.
        EXPECT_GE(ContrastRatio(c.ball, c.shade), 3);
    }
}

TEST_F(UISettingViewLookTest, TheMeterPulsesAsItFillsAndTheEdgesGlowWhileFireBurns) {
    hud->ShowFireBar(true, ColorRGBA::white());
    Frame();
    EXPECT_FLOAT_EQ(meterGroup->scale, 1);
    // A rising target, 0 to 0.3, triggers the pulse. The later drop to 0.25 must not, or the meter
    // would keep twitching while it drains.
    hud->m_targetCircleAmount = 0.3f;
    Frame();
    EXPECT_GT(meterGroup->scale, 1.1f);
    Frame(20);
    EXPECT_FLOAT_EQ(meterGroup->scale, 1);
    hud->m_targetCircleAmount = 0.25f;  // draining between smashes
    Frame();
    EXPECT_FLOAT_EQ(meterGroup->scale, 1);

    EXPECT_FLOAT_EQ(glow->alpha, 0);
    hud->ShowFireGlow(true);
    Frame(20);
    EXPECT_GT(glow->alpha, 0.5f);
    // The glow fades instead of switching off, so the test allows it 30 frames, half a second, to
    // reach 0.
    hud->ShowFireGlow(false);
    Frame(30);
    EXPECT_FLOAT_EQ(glow->alpha, 0);
}
