/*
 * Drives the UI controller over a small hand-built tree of windows and checks what it shows,
 * writes and presses. The fixture wires the controller to a console label and four hidden windows
 * without running a frame, so a test can still change stored parameters before the scene starts.
 * Results are read from window state, from the console text and from captured trace events. The
 * later tests follow a press on its way in: from a button to a named handler, from a control's
 * name to its click, and from a screen point to a control or to the game's touch handler.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIButtonAction.h"
#include "ui/UIController.h"
#include "ui/UIFixture.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UIMaskView.h"
#include "ui/UIStartMenuView.h"

using namespace rf;
using rf::test::TraceCapture;

namespace {

// A start menu that counts how often it was shown.
struct CountingMenu : UIStartMenuView {
    int shown = 0;
    // Replaces the menu's own work on showing, so the tests see just the controller's calls.
    void onShowWnd() override { ++shown; }
    // Returns the derived type, so a cloned menu keeps this counting override; the copy also
    // carries over the current count.
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<CountingMenu>(*this);
    }
};

// The scene owns the objects and components; these raw pointers are good only while their objects
// stay in it, so a test that destroys one must not use its pointer afterwards.
struct UIControllerTest : test::UIFixture {
    SceneObject* root = nullptr;
    UIController* ui = nullptr;
    CountingMenu* menu = nullptr;
    UIGameFailView* fail = nullptr;
    UIGameWinView* win = nullptr;
    UIMaskView* mask = nullptr;
    UIText* console = nullptr;

    // No frame runs here. The controller writes its launch line in the first frame, and the launch
    // tests need to set init_ads_delay before that.
    void SetUp() override {
        UIFixture::SetUp();
        root = scene.CreateObject("UI");
        root->Add<Canvas>();
        ui = root->Add<UIController>();
        console = scene.CreateObject("Console", root)->Add<UIText>();
        ui->m_txtDebug = console;
        menu = scene.CreateObject("Menu", root)->Add<CountingMenu>();
        SceneObject* failObj = scene.CreateObject("Fail", root);
        fail = failObj->Add<UIGameFailView>();
        // The fail view gets both of its choices, because the game-over test reads which of them
        // is active.
        fail->m_continue = scene.CreateObject("Continue", failObj);
        fail->m_restart = scene.CreateObject("Restart", failObj);
        win = scene.CreateObject("Win", root)->Add<UIGameWinView>();
        mask = scene.CreateObject("Rate", root)->Add<UIMaskView>();
        // The windows start inactive, so a visible one later on can only be the result of a call
        // made by the test.
        for (UIFramework* w : std::initializer_list<UIFramework*>{menu, fail, win, mask})
            w->sceneObject()->SetActive(false);
        ui->MMainMenuView = menu;
        ui->MUiGameFailView = fail;
        ui->MUiGameWinView = win;
        ui->MUiMaskView = mask;
    }
    // A button named name at pos, size in reference pixels, that counts its presses.
    UIButton* Button(const char* name, Vec2 pos, Vec2 size, int* presses) {
        UIButton* b = Widget(name, root, pos, size)->Add<UIButton>();
        // The button keeps the raw pointer, so the counter must live as long as the button can be
        // pressed; the tests use locals that are not touched after the last press.
        b->onClick = [presses] { ++*presses; };
        return b;
    }
    // The console lines written in each of frames frames, with the frame's game time.
    std::vector<std::pair<float, std::string>> RunLogged(int frames, float dt) {
        // The capture begins with this call. Each line is paired with the time after its frame, so
        // a line written in the first frame carries dt and not 0.
        TraceCapture trace;
        std::vector<std::pair<float, std::string>> lines;
        for (int i = 0; i < frames; ++i) {
            scene.Frame(dt, dt);
            std::vector<Json> ev = trace.Of("console");
            // The trace returns every console event so far, so starting at lines.size() adds just
            // the new ones: with two lines stored and three events, only event 2 is appended.
            for (size_t k = lines.size(); k < ev.size(); ++k)
                lines.emplace_back(scene.time(), ev[k].at("line"));
        }
        return lines;
    }
    // Needs at least one line on the console, since the text is taken to end in a line break. For
    // "a\nbc\n" end is 4, the search back from 3 finds the break at 1, and the two characters from
    // 2 on, "bc", are returned. With a single line no earlier break is found and the result starts
    // at 0.
    std::string LastLine() const {
        const std::string& t = ui->DebugText();
        size_t end = t.size() - 1, start = t.rfind('\n', end - 1);
        return t.substr(start == std::string::npos ? 0 : start + 1,
                        end - (start == std::string::npos ? 0 : start + 1));
    }
};

struct LaunchCase {
    // An earlier launch is imitated by storing init_ads_delay before the first frame.
    bool launchedBefore;
    const char* first;
    float bannerAt;  // game seconds from the first frame
};

// Adds the launch case as a parameter to the same fixture, so one test body covers the first
// launch and a later one.
struct UIControllerLaunchTest : UIControllerTest, ::testing::WithParamInterface<LaunchCase> {};

// Counts line breaks, which equals the number of lines because the console ends each line with
// one.
size_t Lines(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST_F(UIControllerTest, IsTheInstanceUntilDestroyed) {
    EXPECT_EQ(UIController::Instance(), ui);
    // Destroys the controller's object, so from here on ui must not be used; only the static
    // Instance() is asked.
    scene.DestroyImmediate(ui->sceneObject());
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(UIController::Instance(), nullptr);
}

TEST_F(UIControllerTest, DebugConsoleKeeps35LinesThenStartsOver) {
    TraceCapture trace;
    for (int i = 1; i <= 35; ++i) ui->DebugOut("line " + std::to_string(i));
    EXPECT_EQ(Lines(console->text), 35u);
    EXPECT_EQ(console->text.substr(0, 7), "line 1\n");
    ui->DebugOut("line 36");
    EXPECT_EQ(console->text, "line 36\n");
    EXPECT_EQ(ui->m_txtDebugLines, 1);
    EXPECT_EQ(ui->DebugText(), console->text);
    ASSERT_EQ(trace.Of("console").size(), 36u) << "every line is traced";
    EXPECT_EQ(trace.Of("console")[35].dump(), R"({"line":"line 36"})");
}

TEST_P(UIControllerLaunchTest, WritesTheLaunchLineAtStartAndTheBannerLineAfterTheLaunchsDelay) {
    const LaunchCase& c = GetParam();
    // Set before any frame has run, because the controller tells a first launch from a later one
    // as it starts.
    if (c.launchedBefore) data->SetParam("init_ads_delay", 0.1f);
    constexpr float dt = 0.01f;
    // 150 frames of 0.01 s cover 1.5 s, enough for the longer delay of 1 s and for a wrongly
    // repeated line to show up in the count of two.
    auto lines = RunLogged(150, dt);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, c.first);
    EXPECT_FLOAT_EQ(lines[0].first, dt) << "written as the scene starts";
    EXPECT_EQ(lines[1].second, "INIT ADS - Show BANNER = False");
    // The delay runs from the first frame, whose time is already dt, so dt is taken off: a line at
    // 1.01 s means a delay of 1.0 s. The margin of one and a half frames allows for the delay
    // ending between frames.
    EXPECT_NEAR(lines[1].first - dt, c.bannerAt, dt * 1.5f);
    // The fallback of 0 differs from the expected 0.1, so the check also fails if nothing was
    // stored.
    EXPECT_FLOAT_EQ(data->GetParamFloat("init_ads_delay", 0), 0.1f)
        << "every later launch waits 0.1 s";
    EXPECT_TRUE(menu->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Launches, UIControllerLaunchTest,
                         ::testing::Values(LaunchCase{false, "FIRST launch: True", 1.0f},
                                           LaunchCase{true, "FIRST launch: False", 0.1f}),
                         [](const auto& info) {
                             // Gives each case a readable test name instead of a bare index.
                             return info.param.launchedBefore ? "LaterLaunch" : "FirstLaunch";
                         });

// The banner is due when the level is at or above the threshold: 9 against a served 9 is True and
// 10 against 11 is False. With nothing served the threshold is 10, as the first two cases show
// from both sides.
TEST_F(UIControllerTest, BannerLineComparesTheLevelWithTheRemoteThreshold) {
    const struct {
        int level;
        std::optional<int> remote;
        const char* line;
    } cases[] = {
        {9, std::nullopt, "INIT ADS - Show BANNER = False"},
        {10, std::nullopt, "INIT ADS - Show BANNER = True"},
        {9, 9, "INIT ADS - Show BANNER = True"},
        {10, 11, "INIT ADS - Show BANNER = False"},
    };
    for (const auto& c : cases) {
        data->level(c.level);
        RemoteSettings::SetValues(
            run, c.remote ? RemoteSettings::Values{{"ad_banner_show_level", *c.remote}}
                          : RemoteSettings::Values{});
        // Called directly, so the cases need not wait out the launch delay; every call writes one
        // line, which LastLine then reads.
        ui->InitADS();
        EXPECT_EQ(LastLine(), c.line) << c.level;
    }
}

// Each log type becomes a short mark in front of the message, such as "log E boom" for an error.
// The second argument, the stack trace, must not appear in the last line.
TEST_F(UIControllerTest, LogMessagesBecomeConsoleLines) {
    using T = UIController::LogType;
    const struct {
        T type;
        const char* line;
    } cases[] = {{T::Error, "log E boom"},
                 {T::Assert, "log A boom"},
                 {T::Warning, "log W boom"},
                 {T::Log, "log L boom"},
                 {T::Exception, "log Ex boom"}};
    for (const auto& c : cases) {
        ui->HandleLog("boom", "at frame 1\nat frame 2", c.type);
        EXPECT_EQ(LastLine(), c.line);
    }
}

// The rate stays 0 after one frame. The 41 frames of 0.025 s make 1.025 s, just past the first
// second, and the reading must then be 1 / 0.025 = 40.
TEST_F(UIControllerTest, FrameRateIsReadEveryHalfSecondFromTheFirstSecond) {
    Frames(1, 0.025f);
    EXPECT_EQ(ui->frameRate(), 0);
    Frames(40, 0.025f);
    EXPECT_FLOAT_EQ(ui->frameRate(), 40);
}

TEST_F(UIControllerTest, MainMenuShowsAndHidesOnlyWhenVisible) {
    TraceCapture trace;
    // Hiding a window that is already hidden must do nothing: no trace event comes from this call,
    // which is why only three are expected below.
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
    std::vector<std::string> seen;
    for (const Json& e : trace.Of("window")) seen.push_back(e.dump());
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"name":"Menu","visible":true})",
                                              R"({"name":"Menu","visible":true})",
                                              R"({"name":"Menu","visible":false})"}));
}

// The first argument decides which choice the player gets. The second call runs on a window that
// is still open, so it also checks that the earlier offer is taken back.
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
    // The fixture leaves this label unset, so the test builds one to receive the text.
    win->m_txtComplete = scene.CreateObject("Text", win->sceneObject())->Add<UIText>();
    ui->ShowWin(12);
    EXPECT_TRUE(win->IsVisible());
    EXPECT_EQ(win->m_txtComplete->text, "Level <color=#8f4043>12</color>\nCOMPLETED!");
}

TEST_F(UIControllerTest, RatePromptOnlyOncePerInstall) {
    data->level(3);
    // A refused prompt must not use up the one showing, since the forced call that follows still
    // succeeds.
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
    // Opens the menu first, so that finding it hidden after the click proves the handler ran.
    ui->ShowMainMenu(true);
    button->Click();
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(action->Validate(), "");
    // Validate looks at the fields as they are now, without binding again; it returns an empty
    // string when all is well and otherwise a message containing the unknown name.
    action->m_action = "onClickNothing";
    EXPECT_NE(action->Validate().find("onClickNothing"), std::string::npos);
}

TEST_F(UIControllerTest, ButtonActionReachesAWindowsHandlerWithItsNumber) {
    SceneObject* stars = scene.CreateObject("Stars", mask->sceneObject());
    // Gives the rating window a row of five star images to work on before a rating is clicked.
    for (int i = 0; i < 5; ++i) scene.CreateObject("Star", stars)->Add<UIImage>();
    mask->m_stars = stars;
    SceneObject* starObj = scene.CreateObject("Star4", mask->sceneObject());
    UIButton* star = starObj->Add<UIButton>();
    auto* action = starObj->Add<UIButtonAction>();
    // With a target set, the handler is looked up on that component and not on the controller, and
    // m_arg travels with it: a click on this star must store a rating of 4.
    action->m_target = mask;
    action->m_action = "onClickRate";
    action->m_arg = 4;
    action->Awake();
    star->Click();
    EXPECT_EQ(mask->m_starsRate, 4);
    EXPECT_EQ(action->Validate(), "");

    // One case for each way a lookup can fail: a window that lacks this handler, a component that
    // has no handlers at all, and no target, where the name is looked up on the controller.
    const struct {
        Component* target;
        const char* action;
        const char* error;
    } bad[] = {
        {mask, "onClickContinue", "not a handler of m_target"},
        {console, "onClickRate", "m_target: the component has no button handlers"},
        {nullptr, "onClickRate", "not a UIController button handler"},
    };
    for (const auto& b : bad) {
        action->m_target = b.target;
        action->m_action = b.action;
        EXPECT_NE(action->Validate().find(b.error), std::string::npos) << action->Validate();
    }
    // An action on an object without a button or toggle has nothing to bind to; here the whole
    // message is compared, not a part of it.
    scene.CreateObject("Bare", root)->Add<UIButtonAction>()->m_action = "onClickNext";
    EXPECT_EQ(root->FindChild("Bare")->Get<UIButtonAction>()->Validate(),
              "needs a UIButton or a UIToggle on its object");
}

TEST_F(UIControllerTest, ClicksByNameReachShownControlsThatTakePresses) {
    int shownPresses = 0, hiddenPresses = 0;
    Button("Next", {0, 0}, {10, 10}, &shownPresses);
    SceneObject* hiddenWin = scene.CreateObject("Hidden", root);
    // Moved under a parent that is then switched off, so the button itself is active but not
    // shown. A check of the button's own flag alone would let the click through.
    Button("Other", {0, 0}, {10, 10}, &hiddenPresses)->sceneObject()->SetParent(hiddenWin);
    hiddenWin->SetActive(false);
    int greyPresses = 0;
    Button("Grey", {0, 0}, {10, 10}, &greyPresses)->interactable = false;
    UIToggle* sound = Widget("MuteSound", root)->Add<UIToggle>();
    sound->isOn = false;

    EXPECT_TRUE(ui->ClickControl("Next"));
    EXPECT_TRUE(ui->ClickControl("next")) << "in any letter case";
    EXPECT_EQ(shownPresses, 2);
    EXPECT_FALSE(ui->ClickControl("Other")) << "not shown";
    EXPECT_EQ(hiddenPresses, 0);
    EXPECT_FALSE(ui->ClickControl("Grey")) << "takes no presses";
    EXPECT_EQ(greyPresses, 0);
    EXPECT_FALSE(ui->ClickControl("Console")) << "a label is no control";
    EXPECT_FALSE(ui->ClickControl("Nothing"));
    EXPECT_TRUE(ui->ClickControl("MuteSound"));
    EXPECT_TRUE(sound->isOn) << "a toggle flips";
    sound->interactable = false;
    // A toggle that takes no presses must refuse the click and keep its state, hence the second
    // look at isOn.
    EXPECT_FALSE(ui->ClickControl("MuteSound"));
    EXPECT_TRUE(sound->isOn);

    // Through the input layer, as a script's "click" line arrives.
    EXPECT_TRUE(Input::Click(run, "NEXT"));
    // The third press proves that the input layer ends up at the same lookup by name, again
    // without regard to letter case.
    EXPECT_EQ(shownPresses, 3);
}

TEST_F(UIControllerTest, ScreenPressesGoToTheControlUnderTheFingerAndOnlyMissesReachTheGame) {
    std::vector<std::string> touches;
    // The handler captures a local by reference, so it is removed at the end of the test, before
    // touches goes out of scope.
    Input::SetTouchHandler(run, [&](bool p) { touches.push_back(p ? "down" : "up"); });
    int play = 0, grey = 0;
    // Screen points are doubled to get reference points: the press at (270, 650) becomes (540,
    // 1300), inside the backdrop's 1200 to 1500, while (270, 900) becomes (540, 1800), below
    // everything.
    Device::SetScreenSize(run, 540, 960);  // half the reference size
    UIButton* playButton = Button("Play", {100, 100}, {200, 200}, &play);
    Button("Grey", {100, 600}, {200, 200}, &grey)->interactable = false;
    // An image that takes presses blocks them even though it is no control, so a press on it
    // reaches neither a button nor the game.
    Widget("Backdrop", root, {0, 1200}, {1080, 300})->Add<UIImage>()->raycastTarget = true;

    TraceCapture trace;
    const struct {
        float x, y;
        const char* what;
    } presses[] = {
        {100, 100, "on Play"},  // reference (200, 200)
        {100, 350, "on Grey"},  // reference (200, 700): a control that takes no presses
        {270, 650, "on the backdrop"},
        {270, 900, "on nothing"},
    };
    for (const auto& p : presses) {
        Input::Pointer(run, true, p.x, p.y);
        Input::Pointer(run, false, p.x, p.y);
    }
    // No frame has run since the presses, so the release has not yet been seen by the drawing.
    EXPECT_TRUE(playButton->held)
        << "drawn pressed until the next frame's drawing sees the release";
    EXPECT_EQ(play, 1);
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(touches, (std::vector<std::string>{"down", "up"})) << "only the press on nothing";
    std::vector<std::string> clicks;
    // Other events may be traced too, so only the two click kinds are kept. The grey button yields
    // both, first the click and then its refusal; the backdrop yields neither.
    for (auto& [ev, f] : trace.events)
        if (ev == "click" || ev == "click_ignored")
            clicks.push_back(ev + " " + f.at("name").get<std::string>());
    EXPECT_EQ(clicks, (std::vector<std::string>{"click Play", "click Grey", "click_ignored Grey"}));
    Input::SetTouchHandler(run, nullptr);
}
