// Routes between the screens (start menu, fail, win, rate prompt), handles the buttons that
// move between them, and keeps the on-screen debug console (at most 35 lines).
#pragma once

#include <string>

#include "platform/Scene.h"

namespace rf {

class UIText;
class UISettingView;
class GameController;
class UIStartMenuView;
class UIGameFailView;
class UIGameWinView;
class UIMaskView;

class UIController : public ComponentOf<UIController> {
public:
    ~UIController() override;
    void OnCreate() override;

    // The controller made or woken last; null once it is destroyed.
    static UIController* Instance() { return _instance; }

    Ref<UIText> m_txtDebug;
    Ref<UISettingView> MUiSettingView;
    Ref<GameController> MGameController;
    Ref<UIStartMenuView> MMainMenuView;
    Ref<UIGameFailView> MUiGameFailView;
    Ref<UIGameWinView> MUiGameWinView;
    Ref<UIMaskView> MUiMaskView;
    int m_txtDebugLines = 0;

    // Appends a line; the 36th line empties the console first.
    void DebugOut(const std::string& str);
    const std::string& DebugText() const { return debugText_; }

    // Shows the start menu (true), or hides it when it is showing (false).
    void ShowMainMenu(bool show);
    void ShowGameOver(bool canContinue, int scores);
    void ShowWin(int level);
    // Shows the rate prompt when it may be shown; true when it was.
    bool ShowRateUS(bool force);

    // Button handlers.
    void onClickContinue();
    void onClickPlayMain();
    // Raises the stored level by one and starts it.
    void onClickNext();
    void onClickRestart();
    // Runs the button handler of that name; false for an unknown name.
    bool RunHandler(const std::string& name);
    static bool HasHandler(const std::string& name);

    // A press on the shown button named control (in any letter case); false when none is
    // showing.
    bool ClickControl(const std::string& control);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

private:
    static UIController* _instance;
    std::string debugText_;  // the console, also when no label is wired
};

}  // namespace rf
