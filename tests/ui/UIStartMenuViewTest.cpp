// The start menu: its settings panel, the two stored switches and the rate button.
#include <gtest/gtest.h>

#include "presentation/AudioController.h"
#include "ui/UIButtonAction.h"
#include "ui/UIController.h"
#include "ui/UIFixture.h"
#include "ui/UIMaskView.h"
#include "ui/UIStartMenuView.h"

using namespace rf;

namespace {

struct UIStartMenuViewTest : test::UIFixture {
    UIController* ui = nullptr;
    UIStartMenuView* menu = nullptr;
    UIMaskView* mask = nullptr;
    UIToggle* sound = nullptr;
    UIToggle* vibration = nullptr;
    SceneObject* rateButton = nullptr;

    void SetUp() override {
        UIFixture::SetUp();
        // The mute state belongs to the class and not to the scene, so a value left by an earlier
        // test would still be in force here.
        AudioController::MuteSFX(false);
        SceneObject* root = scene.CreateObject("UI");
        root->Add<Canvas>();
        ui = root->Add<UIController>();
        SceneObject* m = scene.CreateObject("Menu", root);
        // Inactive while it is wired, so the menu doesn't start until the controller shows it.
        m->SetActive(false);
        menu = m->Add<UIStartMenuView>();
        // Must exist before the two Switch calls below, which create their objects inside it.
        menu->m_settings = scene.CreateObject("SettingsPanel", m);
        sound = Switch("MuteSound", "onClickMute");
        vibration = Switch("MuteVibration", "onClickVibro");
        menu->m_sfxMute = sound;
        menu->m_vibroMute = vibration;
        rateButton = scene.CreateObject("RateUs", m);
        // Starts off so that a test can see the menu turn it on.
        rateButton->SetActive(false);
        menu->m_btnDubl = rateButton;
        SceneObject* r = scene.CreateObject("Rate", root);
        r->SetActive(false);
        mask = r->Add<UIMaskView>();
        // The controller needs both views before the first frame, in which it shows the menu.
        ui->MMainMenuView = menu;
        ui->MUiMaskView = mask;
    }
    void TearDown() override { AudioController::MuteSFX(false); }
    // A switch in the settings panel bound to the menu's handler, as the content binds it.
    UIToggle* Switch(const char* name, const char* handler) {
        // Waking is held back until the toggle and its action have all their fields. Otherwise the
        // components could wake with no target or handler name set.
        scene.BeginDeferredWake();
        SceneObject* o = scene.CreateObject(name, menu->m_settings);
        UIToggle* t = o->Add<UIToggle>();
        t->isOn = false;
        t->graphic = scene.CreateObject("On", o);
        auto* action = o->Add<UIButtonAction>();
        action->m_target = menu;
        // The handler is bound by name, so it has to match one that the menu knows.
        action->m_action = handler;
        scene.EndDeferredWake();
        scene.WakeTree(o);
        return t;
    }
};

}  // namespace

TEST_F(UIStartMenuViewTest, StartingTurnsOnTheExtraButtonAndTheStoredSoundSetting) {
    // Stored before the first frame, because the menu applies the setting when it starts.
    data->muteSFX(true);
    Frames(1, 0.02f);  // the controller shows the menu; the menu starts
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(rateButton->activeSelf());
    EXPECT_TRUE(AudioController::IsMuted()) << "in force from the first frame";
    EXPECT_TRUE(sound->isOn) << "the switch shows the stored setting";
    EXPECT_TRUE(sound->graphic->activeSelf());
    EXPECT_FALSE(vibration->isOn);
}

// Showing the menu closes the panel whatever state it was left in, while the settings button only
// flips it. The two calls at the end therefore go open and shut again.
TEST_F(UIStartMenuViewTest, ThePanelOpensClosedEachTimeTheMenuShows) {
    ui->ShowMainMenu(true);
    EXPECT_FALSE(menu->m_settings->activeSelf());
    EXPECT_TRUE(ui->ClickControl("MuteSound") == false) << "inside the closed panel: not shown";
    menu->onClickSettings();
    EXPECT_TRUE(menu->m_settings->activeSelf());
    ui->ShowMainMenu(false);
    ui->ShowMainMenu(true);
    EXPECT_FALSE(menu->m_settings->activeSelf());
    menu->onClickSettings();
    menu->onClickSettings();
    EXPECT_FALSE(menu->m_settings->activeSelf()) << "the settings button flips it";
}

TEST_F(UIStartMenuViewTest, FlippingTheSwitchesStoresThemAndTheSoundIsHeardAtOnce) {
    ui->ShowMainMenu(true);
    menu->onClickSettings();
    // Sound is pressed twice in this test and vibration once, so sound must end off and vibration
    // on. That also shows that neither press touches the other setting.
    EXPECT_TRUE(ui->ClickControl("MuteSound"));
    EXPECT_TRUE(data->muteSFX());
    EXPECT_TRUE(AudioController::IsMuted());
    EXPECT_FALSE(AudioController::Play("jump", 0)) << "muted plays do nothing";
    EXPECT_TRUE(ui->ClickControl("MuteVibration"));
    EXPECT_TRUE(data->muteVibro());
    EXPECT_TRUE(ui->ClickControl("MuteSound"));
    EXPECT_FALSE(data->muteSFX());
    EXPECT_FALSE(AudioController::IsMuted());
    EXPECT_TRUE(data->muteVibro()) << "each switch has its own setting";
    // The default of -1 would come back if nothing had been stored, so 0 proves that off was
    // written too and not just left out.
    EXPECT_EQ(Prefs::Get(run).GetInt("sfx_mute", -1), 0);
    EXPECT_EQ(Prefs::Get(run).GetInt("vibro_mute", -1), 1);
}

// The first press shows the prompt, which marks it as shown for this install. Hiding it without
// picking a star doesn't undo that, so the second press goes straight to the store page.
TEST_F(UIStartMenuViewTest, TheRateButtonAsksOnceThenOpensTheStorePage) {
    menu->onClickRateUS();
    EXPECT_TRUE(mask->IsVisible()) << "a fresh install: the prompt";
    EXPECT_TRUE(opened.empty());
    mask->Hide();
    menu->onClickRateUS();
    EXPECT_FALSE(mask->IsVisible());
    EXPECT_EQ(opened, (std::vector<std::string>{test::kStorePage}));
    EXPECT_EQ(UIStartMenuView::GetMyURL(run), test::kStorePage);
}
