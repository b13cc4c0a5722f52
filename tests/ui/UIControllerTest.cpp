#include <gtest/gtest.h>

#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIButtonAction.h"
#include "ui/UIController.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UIMaskView.h"
#include "ui/UIStartMenuView.h"

using namespace rf;

namespace {

// A start menu that counts how often it was shown.
struct CountingMenu : UIStartMenuView {
    int shown = 0;
    void onShowWnd() override { ++shown; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<CountingMenu>(*this); }
};

struct UIControllerTest : ::testing::Test {
    Scene scene;
    UIController* ui = nullptr;
    CountingMenu* menu = nullptr;
    UIGameFailView* fail = nullptr;
    UIGameWinView* win = nullptr;
    UIMaskView* mask = nullptr;
    UIText* console = nullptr;

    void SetUp() override {
        Prefs::Install(Prefs::CreateMemoryStore());
        SceneObject* root = scene.CreateObject("UI");
        ui = root->Add<UIController>();
        console = scene.CreateObject("Console", root)->Add<UIText>();
        ui->m_txtDebug = console;
        menu = scene.CreateObject("Menu", root)->Add<CountingMenu>();
        SceneObject* failObj = scene.CreateObject("Fail", root);
        fail = failObj->Add<UIGameFailView>();
        fail->m_continue = scene.CreateObject("Continue", failObj);
        fail->m_restart = scene.CreateObject("Restart", failObj);
        win = scene.CreateObject("Win", root)->Add<UIGameWinView>();
        mask = scene.CreateObject("Rate", root)->Add<UIMaskView>();
        for (UIFramework* w : std::initializer_list<UIFramework*>{menu, fail, win, mask})
            w->sceneObject()->SetActive(false);
        ui->MMainMenuView = menu;
        ui->MUiGameFailView = fail;
        ui->MUiGameWinView = win;
        ui->MUiMaskView = mask;
    }
};

size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST_F(UIControllerTest, IsTheInstanceUntilDestroyed) {
    EXPECT_EQ(UIController::Instance(), ui);
    scene.DestroyImmediate(ui->sceneObject());
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(UIController::Instance(), nullptr);
}

TEST_F(UIControllerTest, DebugConsoleKeeps35LinesThenStartsOver) {
    for (int i = 1; i <= 35; ++i) ui->DebugOut("line " + std::to_string(i));
    EXPECT_EQ(Lines(console->text), 35u);
    EXPECT_EQ(console->text.substr(0, 7), "line 1\n");
    ui->DebugOut("line 36");
    EXPECT_EQ(console->text, "line 36\n");
    EXPECT_EQ(ui->m_txtDebugLines, 1);
    EXPECT_EQ(ui->DebugText(), console->text);
}

TEST_F(UIControllerTest, MainMenuShowsAndHidesOnlyWhenVisible) {
    ui->ShowMainMenu(false);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(menu->shown, 0);
    ui->ShowMainMenu(true);
    ui->ShowMainMenu(true);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->shown, 2) << "showing a visible window runs onShowWnd again";
    ui->ShowMainMenu(false);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(menu->shown, 2);
}

TEST_F(UIControllerTest, GameOverOffersContinueOrRestart) {
    ui->ShowGameOver(true, 17);
    EXPECT_TRUE(fail->IsVisible());
    EXPECT_TRUE(fail->IsContinueOffered());
    EXPECT_FALSE(fail->m_restart->activeSelf());
    ui->ShowGameOver(false, 3);
    EXPECT_FALSE(fail->IsContinueOffered());
    EXPECT_TRUE(fail->m_restart->activeSelf());
}

TEST_F(UIControllerTest, WinScreenNamesTheLevel) {
    win->m_txtComplete = scene.CreateObject("Text", win->sceneObject())->Add<UIText>();
    ui->ShowWin(12);
    EXPECT_TRUE(win->IsVisible());
    EXPECT_EQ(win->m_txtComplete->text, "Level <color=#8f4043>12</color>\nCOMPLETED!");
}

TEST_F(UIControllerTest, RatePromptOnlyOncePerInstall) {
    GlobalDataCenter::Instance()->level(3);
    EXPECT_FALSE(ui->ShowRateUS(false)) << "an early level does not ask";
    EXPECT_FALSE(mask->IsVisible());
    EXPECT_TRUE(ui->ShowRateUS(true));
    EXPECT_TRUE(mask->IsVisible());
    mask->Hide();
    EXPECT_FALSE(ui->ShowRateUS(true)) << "shown once, never again, even when forced";
    EXPECT_FALSE(mask->IsVisible());
}

TEST_F(UIControllerTest, ButtonActionRunsTheNamedHandler) {
    SceneObject* btnObj = scene.CreateObject("Play", ui->sceneObject());
    UIButton* button = btnObj->Add<UIButton>();
    auto* action = btnObj->Add<UIButtonAction>();
    action->m_action = "onClickPlayMain";
    action->Awake();  // binds with the action set after the component woke
    ui->ShowMainMenu(true);
    button->Click();
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(action->Validate(), "");
    action->m_action = "onClickNothing";
    EXPECT_NE(action->Validate().find("onClickNothing"), std::string::npos);
}
