// Routes between the screens (start menu, fail, win, rate prompt), handles the buttons that
// move between them, takes the presses that land on controls, and keeps the on-screen debug
// console (at most 35 lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Layout.h"
#include "platform/Scene.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIText;
class UISettingView;
class GameController;
class UIStartMenuView;
class UIGameFailView;
class UIGameWinView;
class UIMaskView;
class ScreenFlash;

class UIController : public ComponentOf<UIController>, public UIHandlerHost {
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
    Ref<ScreenFlash> m_flash;  // the white flash of a crash; may be none
    int m_txtDebugLines = 0;

    // Appends a line and emits the trace event "console" {line}; the 36th line empties the
    // console first.
    void DebugOut(const std::string& str);
    const std::string& DebugText() const { return debugText_; }

    enum class LogType { Error, Assert, Warning, Log, Exception };
    // Writes a platform log message to the console as "log E message" and the like.
    void HandleLog(const std::string& logString, const std::string& stackTrace, LogType type);
    // The console line HandleLog writes.
    static std::string LogLine(const std::string& logString, LogType type);

    // Writes whether the ad banner would show at the stored level (no advertising is done).
    void InitADS();
    // Reads the frame's duration (every 0.5 s); nothing is shown.
    void WriteFPS();
    // Frames per second at the last WriteFPS; 0 before it.
    float frameRate() const { return frameRate_; }

    // Shows the start menu (true), or hides it when it is showing (false).
    void ShowMainMenu(bool show);
    // Opens the fail screen; the screen flashes and the fail screen eases in after a beat.
    void ShowGameOver(bool canContinue, int scores);
    void ShowWin(int level);
    // Shows the rate prompt when it may be shown; true when it was. Unforced (after a win) it
    // eases in when the win card would.
    bool ShowRateUS(bool force);

    // Button handlers.
    void onClickContinue();
    void onClickPlayMain();
    // Raises the stored level by one and starts it.
    void onClickNext();
    void onClickRestart();
    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override { return HasControllerHandler(name); }
    static bool HasControllerHandler(std::string_view name);

    // A click on the control named control (in any letter case; the topmost shown one): a
    // button runs its handler, a toggle flips. False, doing nothing, when no control of that
    // name is shown or it does not accept presses.
    bool ClickControl(const std::string& control);
    // A press at (x, y) screen pixels: the topmost control under it is pressed (if it accepts
    // presses) and the press goes no further; true when a control or a backdrop took it.
    bool PressAt(float x, float y);

    void Awake() override;
    void Start() override;
    // Eases the windows: those under the rate prompt fade away while it is up.
    void Update() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

private:
    // Presses a laid-out control; false when it does not accept presses.
    bool Press(const LaidOutWidget& w);

    static UIController* _instance;
    std::string debugText_;  // the console, also when no label is wired
    float frameRate_ = 0;
    std::vector<LaidOutWidget> layout_;  // reused by every press
};

}  // namespace rf
