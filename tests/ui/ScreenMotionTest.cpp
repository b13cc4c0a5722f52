// The screens as they move, with the real content: windows ease in and out on the effects'
// easing while their rules (shown, hidden, what the trace says) stay at the moment of the
// call; the fail screen waits a beat after the flash; the rate prompt hides the win card under
// it; the hint makes way for the settings panel; the HUD's score makes way for the windows;
// controls take presses only once their window is more than half in; the one-time hints.
#include <gtest/gtest.h>

#include <cmath>

#include "ball/EnemyCollision.h"
#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/Layout.h"
#include "platform/Widgets.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"
#include "ui/ScreenFlash.h"
#include "ui/UIController.h"
#include "ui/UIDarkHint.h"
#include "ui/UIFixture.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UILicencesView.h"
#include "ui/UIMaskView.h"
#include "ui/UISettingView.h"
#include "ui/UIStartMenuView.h"

using namespace rf;

namespace {

constexpr float kDt = 1.0f / 60;

// Loads the shipped scene and steps it at a fixed 60 frames a second, so each wait is a whole
// number of frames. Alpha reads a fade directly, while Laid and PressOn go through the layout and
// tell what is drawn and what a press would reach.
struct ScreenMotionTest : test::UIFixture {
    UIController* ui = nullptr;
    // Owned by the fixture because Laid returns pointers into it. The next call to Laid or PressOn
    // refills it, so use such a pointer before then.
    std::vector<LaidOutWidget> laid;

    // The controller comes from the loaded content, so Instance is read after LoadScene; the
    // single frame then lets the scene take its first step.
    void SetUp() override {
        UIFixture::SetUp();
        Content::LoadScene(scene, RINGFALL_CONTENT_DIR "/scene.json");
        ui = UIController::Instance();
        Frames(1, kDt);
    }
    // Runs frames until seconds of game time have passed.
    void For(float seconds) { Frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
    // Gives the group's own alpha, not combined with its parents'. A missing object or group gives
    // -1, so a wrong path cannot pass for a window faded to 0.
    float Alpha(const char* path) const {
        SceneObject* o = scene.Find(path);
        CanvasGroup* g = o ? o->Get<CanvasGroup>() : nullptr;
        return g ? g->alpha : -1;
    }
    // The laid-out widget of the object at path, or null when it is not laid out.
    const LaidOutWidget* Laid(const char* path) {
        // Lays out afresh on each call, so the answer reflects the scene as it is now, on a 1080
        // by 1920 screen.
        LayOutWidgets(scene, 1080, 1920, laid);
        SceneObject* o = scene.Find(path);
        for (const LaidOutWidget& w : laid)
            if (w.object == o) return &w;
        return nullptr;
    }
    // What a press at the centre of the object at path reaches: the name of the widget that
    // takes it, or "game".
    std::string PressOn(const char* path) {
        // Laid has just refilled the list that HitTest searches below, so both work on the same
        // layout. A widget that is not laid out gives "not drawn", which is distinct from a press
        // that falls through to the game.
        const LaidOutWidget* w = Laid(path);
        if (!w) return "not drawn";
        Vec2 c{w->rect.x + w->rect.width / 2, w->rect.y + w->rect.height / 2};
        // The hit may be another widget than the one at path, such as a backdrop that takes the
        // press instead.
        const LaidOutWidget* hit = HitTest(laid, c);
        return hit ? hit->object->name : "game";
    }
};

}  // namespace

// Separates the two states of a window: IsVisible changes within the call, while the drawn alpha
// follows over the next frames. A fading window is still laid out but already refuses presses.
TEST_F(ScreenMotionTest, WindowsEaseInAndOutWhileTheirRulesActAtOnce) {
    For(0.5f);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu"), 1) << "the start menu has eased in";
    ui->ShowMainMenu(false);
    EXPECT_FALSE(ui->MMainMenuView->IsVisible()) << "hidden as the rules say, at once";
    Frames(1, kDt);
    const LaidOutWidget* settings = Laid("UI/Menu/Settings");
    ASSERT_NE(settings, nullptr) << "still drawn while it fades out";
    EXPECT_FALSE(settings->TakesPresses());
    EXPECT_GT(settings->alpha, 0.5f);
    // With the frame above this makes about 0.27 s, by which time the fade must be over and the
    // widget out of the layout.
    For(0.25f);
    EXPECT_EQ(Laid("UI/Menu/Settings"), nullptr) << "gone once faded";

    // Easing in: sin(c * pi / 2) over the window's time, from the moment it shows.
    UIFramework* menu = ui->MMainMenuView.get();
    ui->ShowMainMenu(true);
    float half = menu->m_tween.showTime / 2;
    For(half);
    // At half the time c is 0.5, so the expected alpha is sin(0.5 * pi / 2) = sin(pi / 4), about
    // 0.71; a linear fade would give 0.5. The tolerance allows for rounding to whole frames.
    EXPECT_NEAR(Alpha("UI/Menu"), std::sin(0.25f * kPi), 0.05f);
    // The extra frame makes up for what rounding the two halves may have cut off.
    For(half + kDt);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu"), 1);
}

// Follows one timeline from the call: one frame in, the flash is up and the window unseen; at 13
// frames the flash is gone; at 22 frames, about 0.37 s, the fade is under way; at 40 frames, about
// 0.67 s, it is complete.
TEST_F(ScreenMotionTest, AtACrashTheScreenFlashesAndTheFailScreenComesInAfterABeat) {
    ui->ShowMainMenu(false);
    For(0.5f);
    ScreenFlash* flash = ui->m_flash.get();
    ASSERT_NE(flash, nullptr);
    ui->ShowGameOver(true, 12);
    EXPECT_TRUE(ui->MUiGameFailView->IsVisible());
    Frames(1, kDt);
    EXPECT_GT(flash->opacity(), 0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/Fail"), 0) << "the first moments show the scene";
    // The button is already laid out at alpha 0, otherwise the answer would be "not drawn".
    EXPECT_EQ(PressOn("UI/Fail/Panel/Continue"), "Backdrop")
        << "an unseen control takes no press; the backdrop still keeps it from the game";
    For(0.2f);
    EXPECT_EQ(flash->opacity(), 0);
    For(0.15f);
    float a = Alpha("UI/Fail");
    // Wide bounds, because the point is that the fade is partway and not its exact value.
    EXPECT_GT(a, 0.1f);
    EXPECT_LT(a, 0.95f);
    SceneObject* panel = scene.Find("UI/Fail/Panel");
    EXPECT_LT(panel->Get<CanvasGroup>()->scale, 1) << "the panel scales in with the fade";
    For(0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/Fail"), 1);
    EXPECT_FLOAT_EQ(panel->Get<CanvasGroup>()->scale, 1);
    EXPECT_EQ(PressOn("UI/Fail/Panel/Continue"), "Continue");
}

// The card's fade is separate from its visibility: the prompt brings its alpha to 0 while
// IsVisible stays true, so closing the prompt can bring the card back without another ShowWin.
TEST_F(ScreenMotionTest, TheRatePromptHidesTheWinCardUnderItUntilItCloses) {
    ui->ShowMainMenu(false);
    ui->ShowWin(4);
    For(0.4f);
    EXPECT_FLOAT_EQ(Alpha("UI/Win"), 0) << "a beat before the card";
    For(0.6f);
    EXPECT_FLOAT_EQ(Alpha("UI/Win"), 1);
    // The argument forces the prompt, so it opens here although the win was on level 4.
    EXPECT_TRUE(ui->ShowRateUS(true));
    For(0.4f);
    EXPECT_TRUE(ui->MUiGameWinView->IsVisible()) << "the card stays open";
    EXPECT_FLOAT_EQ(Alpha("UI/Win"), 0) << "but none of its edge shows round the prompt";
    EXPECT_FLOAT_EQ(Alpha("UI/Rate"), 1);
    EXPECT_EQ(PressOn("UI/Rate/Core/NotNow"), "NotNow");
    // The prompt is closed through the mask view's handler, not by a call on the win card.
    ui->MUiMaskView->onClickClose();
    For(0.4f);
    EXPECT_FLOAT_EQ(Alpha("UI/Win"), 1);
    EXPECT_EQ(PressOn("UI/Win/Panel/Next"), "Next");
}

TEST_F(ScreenMotionTest, AnUnforcedPromptAfterAWinWaitsForTheCardsBeat) {
    data->level(99);  // the prompt's default level
    ui->ShowMainMenu(false);
    ui->ShowWin(99);
    // Asked for straight after ShowWin, before the card has begun to appear; the prompt must then
    // keep the card's delay instead of opening at once.
    EXPECT_TRUE(ui->ShowRateUS(false));
    For(0.4f);
    EXPECT_FLOAT_EQ(Alpha("UI/Rate"), 0) << "the confetti's beat comes first";
    For(0.6f);
    EXPECT_FLOAT_EQ(Alpha("UI/Rate"), 1);
    EXPECT_FLOAT_EQ(Alpha("UI/Win"), 0) << "and the card never showed under it";
}

TEST_F(ScreenMotionTest, TheHintMakesWayForTheSettingsPanelAndTheScoreForTheWindows) {
    For(0.5f);
    EXPECT_FLOAT_EQ(Alpha("UI/HUD/ScoreArea"), 0) << "the menu shows the best instead";
    // The same click opens and closes the panel: this one opens it, the second below closes it.
    ui->MMainMenuView->onClickSettings();
    For(0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu/Hint"), 0);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu/SettingsPanel"), 1);
    ui->MMainMenuView->onClickSettings();
    // A single frame, so that the panel is caught while still fading; 0.3 s later it must have
    // left the layout.
    Frames(1, kDt);
    EXPECT_NE(Laid("UI/Menu/SettingsPanel"), nullptr) << "the closed panel fades out";
    For(0.3f);
    EXPECT_EQ(Laid("UI/Menu/SettingsPanel"), nullptr);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu/Hint"), 1);

    ui->ShowMainMenu(false);
    For(0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/HUD/ScoreArea"), 1) << "in play";
    ui->ShowGameOver(false, 3);
    For(0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/HUD/ScoreArea"), 0) << "under the fail screen";
}

// The cue belongs to levels 1 to 3 and ends for good with the win of level 3, so the last case,
// back on level 2 after that win, must not show it.
TEST_F(ScreenMotionTest, TheHoldCueShowsOnTheFirstLevelsUntilTheyAreWon) {
    const struct {
        int level;
        bool wonBefore;
        bool cue;
    } cases[] = {{1, false, true}, {3, false, true}, {4, false, false}, {2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        data->level(c.level);
        if (c.wonBefore) {
            // Winning level 2 leaves the cue due; the call with 3 is what ends it.
            UIStartMenuView::OnLevelWon(2);
            EXPECT_TRUE(UIStartMenuView::HoldCueDue()) << "level 2 is not the last of them";
            UIStartMenuView::OnLevelWon(3);
        }
        ui->ShowMainMenu(true);
        For(0.3f);
        EXPECT_EQ(scene.Find("UI/Menu/HoldCue")->activeSelf(), c.cue);
        ui->ShowMainMenu(false);
        // A new store for the next case, so that neither the level nor a win recorded here carries
        // over.
        Prefs::Install(run, Prefs::CreateMemoryStore());
    }
}

// Makes the first ring plain, then darkens one segment, so the moment the hint becomes due is
// under the test's control.
TEST_F(ScreenMotionTest, TheDarkHintShowsOnceAtTheFirstDarkRingAndIsStored) {
    GameController* game = ui->MGameController.get();
    ASSERT_NE(game, nullptr);
    SceneObject* core = game->MLevelController->m_objCore;
    Enemy* top = nullptr;
    // Takes the first child that has an Enemy, as the core's children need not all be rings.
    for (size_t i = 0; i < core->childCount() && !top; ++i) top = core->child(i)->Get<Enemy>();
    ASSERT_NE(top, nullptr);
    // Changes the top ring alone; rings further down may keep their dark segments, which must not
    // set the hint off yet.
    for (auto& part : top->m_parts)
        if (part) part->isBoss = false;
    UIDarkHint* hint = scene.Find("UI/DarkHint")->Get<UIDarkHint>();
    ui->ShowMainMenu(false);
    For(0.5f);
    EXPECT_FALSE(hint->showing()) << "no dark segment on the ring ahead";
    top->m_parts.back()->isBoss = true;
    For(0.5f);
    EXPECT_TRUE(hint->showing());
    EXPECT_FLOAT_EQ(Alpha("UI/DarkHint/Toast"), 1);
    EXPECT_EQ(data->GetParamInt(UIDarkHint::kShownKey, 0), 1);
    // The hold time plus 0.6 s for the toast to fade out.
    For(hint->m_hold + 0.6f);
    EXPECT_FALSE(hint->showing());
    EXPECT_FLOAT_EQ(Alpha("UI/DarkHint/Toast"), 0);
    For(1);
    EXPECT_FALSE(hint->showing()) << "once only, with dark rings still ahead";
}

// The ring is darkened before play starts, so the hint is already up when the fail screen arrives.
TEST_F(ScreenMotionTest, TheDarkHintMakesWayForAWindow) {
    GameController* game = ui->MGameController.get();
    SceneObject* core = game->MLevelController->m_objCore;
    Enemy* top = nullptr;
    for (size_t i = 0; i < core->childCount() && !top; ++i) top = core->child(i)->Get<Enemy>();
    ASSERT_NE(top, nullptr);
    top->m_parts.back()->isBoss = true;
    UIDarkHint* hint = scene.Find("UI/DarkHint")->Get<UIDarkHint>();
    ui->ShowMainMenu(false);
    For(0.4f);
    // Without this the alpha check below would also pass for a toast that had never appeared.
    ASSERT_TRUE(hint->showing());
    ui->ShowGameOver(false, 4);
    For(0.35f);
    EXPECT_FLOAT_EQ(Alpha("UI/DarkHint/Toast"), 0) << "no stray toast under the fail screen";
}

// The settings panel is opened first because the licences are reached from it, and closing them
// must bring that panel back as well as the title.
TEST_F(ScreenMotionTest, TheLicencesEaseInOverAMenuThatFadesAwayUnderThem) {
    For(0.5f);
    ui->MMainMenuView->onClickSettings();
    For(0.3f);
    ui->MMainMenuView->onClickLicences();
    Frames(1, kDt);
    EXPECT_LT(Alpha("UI/Menu/Licences"), 0.2f) << "easing in";
    For(0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu/Licences"), 1);
    // The licences sit under UI/Menu themselves, so the menu's parts are checked one by one and
    // not through the menu's own alpha.
    for (const char* path : {"UI/Menu/Title", "UI/Menu/Settings", "UI/Menu/SettingsPanel"})
        EXPECT_FLOAT_EQ(Alpha(path), 0) << path << ": none of the menu shows round the card";
    EXPECT_EQ(PressOn("UI/Menu/Licences/Close"), "Close");
    ui->MMainMenuView->m_licences->onClickClose();
    For(0.3f);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu/Title"), 1);
    EXPECT_FLOAT_EQ(Alpha("UI/Menu/SettingsPanel"), 1) << "the panel it was opened from";
}
