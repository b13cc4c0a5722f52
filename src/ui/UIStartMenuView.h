// The start menu window, shown before the first press of a run: a settings panel with the
// sound and vibration switches (stored in the preferences), the ghost's (kept with the ghosts)
// and the way to the licences
// screen, and a rate button. Around them: the best score, and on the first levels a pulsing
// cue to hold, shown until the first levels are won (stored, so it does not come back). The
// panel eases open and shut, and the hint makes way for it.
#pragma once

#include <string>

#include "ui/GroupTween.h"
#include "ui/UIFramework.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIToggle;
class UIText;
class CanvasGroup;
class UILicencesView;

class UIStartMenuView : public ComponentOf<UIStartMenuView, UIFramework>, public UIHandlerHost {
public:
    Ref<SceneObject> m_settings;  // the settings panel
    Ref<SceneObject> m_btnDubl;   // a further menu button, activated when the menu starts
    Ref<UIToggle> m_sfxMute;      // on: sound effects off
    Ref<UIToggle> m_vibroMute;    // on: vibration off
    Ref<UIToggle> m_ghostShow;    // on: the ghost of a level won before is shown (may be none)
    Ref<CanvasGroup> m_hint;      // the "HOLD TO SMASH" pill
    Ref<CanvasGroup> m_holdCue;   // the ripple of a held finger, shown with the cue
    Ref<UIText> m_txtBest;        // "BEST n" under the title; empty before a first score

    // The hold cue shows on levels up to this one until one of them is won.
    static constexpr int kHoldCueLevels = 3;
    // Whether the hold cue is due on the stored level.
    static bool HoldCueDue();
    // A level was won: winning the last of the first levels retires the hold cue for good.
    static void OnLevelWon(int level);
    Ref<UILicencesView> m_licences;

    // The panel and the licences open closed; the switches show the stored settings.
    void onShowWnd() override;
    // Opens or closes the settings panel.
    void onClickSettings();
    // Stores the sound switch and passes it to the sound bank at once.
    void onClickMute();
    // Stores the vibration switch.
    void onClickVibro();
    // Keeps the ghost switch with the ghosts (Ghosts::SetShown).
    void onClickGhost();
    // Opens the licences screen over the menu.
    void onClickLicences();
    // Asks for the rate prompt; when it may not show again, opens the store page instead.
    void onClickRateUS();
    // The store page address (the run's config file).
    static std::string GetMyURL(Services& run);

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;

    void Start() override;
    // The panel's and the hint's easing, and the cue's pulse.
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    GroupTween panel_, hint_;
    bool cue_ = false;
    float cueFrom_ = 0;  // game time the cue started pulsing
};

}  // namespace rf
