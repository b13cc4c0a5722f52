#include <gtest/gtest.h>

#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/UISettingView.h"

using namespace rf;

namespace {

struct UISettingViewTest : ::testing::Test {
    Scene scene;
    GlobalDataCenter::RunScope open{scene.services()};
    UISettingView* hud = nullptr;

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
    void FixedStep() { scene.Frame(scene.fixedDeltaTime(), scene.fixedDeltaTime()); }
};

}  // namespace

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
    FixedStep();  // Start hides the meter
    EXPECT_FALSE(hud->fireBarShown());
    hud->m_targetCircleAmount = 0.9f;
    hud->ShowFireBar(true, ColorRGBA::white());
    EXPECT_TRUE(hud->m_circleBar->activeSelf());
    EXPECT_EQ(hud->circleFill(), 0.0f);
    EXPECT_EQ(hud->m_targetCircleAmount, 0.0f) << "a change of visibility resets the target";
    hud->m_targetCircleAmount = 1;
    for (int i = 0; i < 3; ++i) FixedStep();
    EXPECT_FLOAT_EQ(hud->circleFill(), 0.875f);
    hud->ShowFireBar(true, ColorRGBA::red());
    EXPECT_FLOAT_EQ(hud->circleFill(), 0.875f);
    EXPECT_EQ(hud->m_imgCircleBar->color, (ColorRGBA{1, 0, 0, 0.85f}));
}

TEST_F(UISettingViewTest, SetColorTintsDirectChildImagesKeepingTheirAlpha) {
    UIImage* a = Image("A", hud->m_core);
    a->color = {0.2f, 0.2f, 0.2f, 0.3f};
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
