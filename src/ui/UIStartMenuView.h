// The start menu window, shown before the first press of a run: a settings panel with the
// sound and vibration switches (stored in the preferences) and the way to the licences
// screen, and a rate button.
#pragma once

#include <string>

#include "ui/UIFramework.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIToggle;
class UILicencesView;

class UIStartMenuView : public ComponentOf<UIStartMenuView, UIFramework>, public UIHandlerHost {
public:
    Ref<SceneObject> m_settings;  // the settings panel
    Ref<SceneObject> m_btnDubl;   // a further menu button, activated when the menu starts
    Ref<UIToggle> m_sfxMute;      // on: sound effects off
    Ref<UIToggle> m_vibroMute;    // on: vibration off
    Ref<UILicencesView> m_licences;

    // The panel and the licences open closed; the switches show the stored settings.
    void onShowWnd() override;
    // Opens or closes the settings panel.
    void onClickSettings();
    // Stores the sound switch and passes it to the sound bank at once.
    void onClickMute();
    // Stores the vibration switch.
    void onClickVibro();
    // Opens the licences screen over the menu.
    void onClickLicences();
    // Asks for the rate prompt; when it may not show again, opens the store page instead.
    void onClickRateUS();
    // The store page address (the run's config file).
    static std::string GetMyURL(Services& run);

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;

    void Start() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
