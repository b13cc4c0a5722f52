/*
 * Turns presses into screen changes and steps the windows' fades. A press comes in by control name
 * or by position through the handlers that Awake registers, and both ways end in Press, which
 * works the widget. The onClick methods, also reachable by name through RunHandler, then show or
 * hide windows, restart the game and refresh the HUD. Update covers the windows under the rate
 * prompt, advances their easing and hides the HUD score while a window is open.
 */
#include "ui/UIController.h"

#include <algorithm>
#include <cctype>

#include "core/Trace.h"
#include "flow/GameController.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/ScreenFlash.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UIMaskView.h"
#include "ui/UISettingView.h"
#include "ui/UIStartMenuView.h"

namespace rf {

RF_COMPONENT(UIController);

UIController* UIController::_instance = nullptr;

namespace {

constexpr int kDebugLines = 35;  // the console empties itself before line 36
constexpr const char* kAdsDelayKey = "init_ads_delay";
constexpr float kFirstAdsDelay = 1;     // seconds before the banner line on the first launch
constexpr float kLaterAdsDelay = 0.1f;  // ... on every later one
constexpr const char* kBannerLevelKey = "ad_banner_show_level";
constexpr int kBannerLevel = 10;
constexpr float kFpsFirst = 1, kFpsEvery = 0.5f;  // WriteFPS schedule, seconds

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative char values, hence the cast to unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// RunHandler and HasControllerHandler both read this table, so a name that passes validation can
// also be run. A new button handler needs an entry here.
constexpr UIHandler<UIController> kHandlers[] = {
    {"onClickContinue", [](UIController& c, int) { c.onClickContinue(); }},
    {"onClickPlayMain", [](UIController& c, int) { c.onClickPlayMain(); }},
    {"onClickNext", [](UIController& c, int) { c.onClickNext(); }},
    {"onClickRestart", [](UIController& c, int) { c.onClickRestart(); }},
};

}  // namespace

void UIController::OnCreate() {
    _instance = this;
}

UIController::~UIController() {
    // A controller created later has already taken the pointer over, and the end of the older one
    // must not clear it.
    if (_instance == this) _instance = nullptr;
}

void UIController::Awake() {
    // The handlers look the controller up at each press instead of capturing this, so a press with
    // no controller is simply not taken.
    Input::SetClickHandler(services(), [](const std::string& control) {
        UIController* ui = UIController::Instance();
        return ui && ui->ClickControl(control);
    });
    Input::SetPressHandler(services(), [](float x, float y) {
        UIController* ui = UIController::Instance();
        return ui && ui->PressAt(x, y);
    });
}

void UIController::OnDestroy() {
    // A controller that has been replaced leaves the handlers alone, since they now serve its
    // successor.
    if (_instance != this) return;
    Input::SetClickHandler(services(), nullptr);
    Input::SetPressHandler(services(), nullptr);
}

void UIController::Start() {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    // The flag and the delay below are both read before SetParam creates the key: the first launch
    // finds none and waits 1 s, a later one reads the stored 0.1 s.
    bool first = !data->HasParam(kAdsDelayKey);
    DebugOut(std::string("FIRST launch: ") + TrueFalse(first));
    Scene* scene = sceneObject()->scene();
    scene->Invoke(
        this, [this] { InitADS(); }, data->GetParamFloat(kAdsDelayKey, kFirstAdsDelay));
    data->SetParam(kAdsDelayKey, kLaterAdsDelay);
    ShowMainMenu(true);
    scene->InvokeRepeating(
        this, [this] { WriteFPS(); }, kFpsFirst, kFpsEvery);
}

void UIController::InitADS() {
    // With no remote value the threshold is 10: level 9 writes False, level 10 True.
    bool show = GlobalDataCenter::Instance()->level() >=
                GlobalDataCenter::Instance()->GetRemoteInt(kBannerLevelKey, kBannerLevel);
    if (_instance) _instance->DebugOut(std::string("INIT ADS - Show BANNER = ") + TrueFalse(show));
}

void UIController::WriteFPS() {
    float dt = scene()->deltaTime();
    // A frame of 0.02 s reads as 50; a zero duration gives 0 instead of a division by zero.
    frameRate_ = dt > 0 ? 1 / dt : 0;
}

void UIController::DebugOut(const std::string& str) {
    // The count is of calls, not line breaks: a string with breaks inside it counts as one line.
    if (m_txtDebugLines > kDebugLines - 1) {
        m_txtDebugLines = 0;
        debugText_.clear();
    }
    debugText_ += str;
    debugText_ += '\n';
    m_txtDebugLines += 1;
    if (m_txtDebug) m_txtDebug->text = debugText_;
    if (Trace::On()) Trace::Emit("console", {{"line", str}});
}

std::string UIController::LogLine(const std::string& logString, LogType type) {
    // Indexed by LogType, so the order must match the enum, and a new enum value needs a letter
    // here or the lookup runs past the end.
    static const char* const kLetters[] = {"E", "A", "W", "L", "Ex"};
    return std::string("log ") + kLetters[static_cast<int>(type)] + " " + logString;
}

void UIController::HandleLog(const std::string& logString, const std::string& /*stackTrace*/,
                             LogType type) {
    DebugOut(LogLine(logString, type));
}

void UIController::ShowMainMenu(bool show) {
    if (!MMainMenuView) return;
    if (show)
        MMainMenuView->Show(true);
    else if (MMainMenuView->IsVisible())
        MMainMenuView->Show(false);
}

void UIController::ShowGameOver(bool canContinue, int scores) {
    if (m_flash) m_flash->Play();
    if (MUiGameFailView) MUiGameFailView->Show(canContinue, scores, 0);
}

void UIController::ShowWin(int level) {
    UIStartMenuView::OnLevelWon(level);
    if (MUiGameWinView) MUiGameWinView->Show(level);
}

bool UIController::ShowRateUS(bool force) {
    if (!MUiMaskView || !MUiMaskView->CanShow(force)) return false;
    // Has to come before Show, because UIFramework::Show uses the stored delay up.
    if (!force && MUiGameWinView) MUiMaskView->DelayNextShow(MUiGameWinView->m_showDelay);
    MUiMaskView->Show(true);
    return true;
}

void UIController::Update() {
    bool prompt = MUiMaskView && MUiMaskView->IsVisible();
    UIFramework* windows[] = {MMainMenuView.get(), MUiGameFailView.get(), MUiGameWinView.get(),
                              MUiMaskView.get()};
    bool any = false;
    for (UIFramework* w : windows) {
        if (!w) continue;
        // The prompt is left out, or it would fade away under its own cover.
        if (w != MUiMaskView.get()) w->SetCovered(prompt);
        // Closed windows are stepped too, since their fade-out runs after they are deactivated.
        w->StepTween();
        // This goes by the active flag, not the look: a covered window still counts as open, while
        // one that is fading out no longer does.
        any = any || w->IsVisible();
    }
    // The HUD's score makes way for the windows, which show the score their own way.
    if (MUiSettingView) MUiSettingView->ShowScoreArea(!any);
}

void UIController::onClickContinue() {
    if (MGameController) MGameController->Continue();
    if (MUiGameFailView) MUiGameFailView->Hide();
}

void UIController::onClickPlayMain() {
    ShowMainMenu(false);
}

void UIController::onClickNext() {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    // The level is raised before Restart, which starts the stored one: from level 4, 5 is stored
    // first.
    data->level(data->level() + 1);
    if (MUiGameWinView) MUiGameWinView->Hide();
    if (MGameController) MGameController->Restart();
    // The score is read after Restart, so the HUD shows what the restart left in place.
    // onClickRestart updates the HUD before restarting and passes 0 instead.
    if (MUiSettingView) MUiSettingView->UpdateUI(0, data->scores());
    ShowMainMenu(true);
}

void UIController::onClickRestart() {
    if (MUiGameFailView) MUiGameFailView->Hide();
    ShowMainMenu(true);
    if (MUiSettingView) MUiSettingView->UpdateUI(0, 0);
    if (MGameController) MGameController->Restart();
}

bool UIController::RunHandler(std::string_view name, int arg) {
    return RunHandlerIn(kHandlers, *this, name, arg);
}

bool UIController::HasControllerHandler(std::string_view name) {
    return HasHandlerIn(kHandlers, name);
}

bool UIController::Press(const LaidOutWidget& w) {
    // A button goes before a toggle: if it is not interactable the press is refused without trying
    // the toggle.
    if (w.button) {
        if (!w.button->interactable) return false;
        w.button->Click();
        return true;
    }
    if (w.toggle) {
        if (!w.toggle->interactable) return false;
        w.toggle->Press();
        return true;
    }
    return false;
}

namespace {
// The last shown control named name under o, in drawing order (so the topmost one).
void FindControl(SceneObject* o, const std::string& name, LaidOutWidget& found) {
    // An inactive object rules out its whole subtree, so controls in a closed window are not
    // found, even while it fades out.
    if (!o->activeSelf()) return;
    if (SameName(o->name, name)) {
        UIButton* b = o->Get<UIButton>();
        UIToggle* t = o->Get<UIToggle>();
        if ((b && b->enabled()) || (t && t->enabled())) {
            found.object = o;
            found.button = b && b->enabled() ? b : nullptr;
            // When the button is missing or disabled, the condition above guarantees that t is an
            // enabled toggle.
            found.toggle = found.button ? nullptr : t;
        }
    }
    // The walk goes on after a match so that a later one overwrites it: of two shown controls with
    // the same name in sibling windows, the second is pressed.
    for (size_t i = 0; i < o->childCount(); ++i) FindControl(o->child(i), name, found);
}
}  // namespace

bool UIController::ClickControl(const std::string& control) {
    // FindControl checks active flags only from this object downwards, so an inactive parent has
    // to be ruled out here.
    if (!sceneObject()->activeInHierarchy()) return false;
    LaidOutWidget found;
    FindControl(sceneObject(), control, found);
    return found.object && Press(found);
}

bool UIController::PressAt(float x, float y) {
    // Laid out afresh for each press, so the hit test sees the widgets where they are now.
    LayOutWidgets(*sceneObject()->scene(), Device::screenWidth(services()),
                  Device::screenHeight(services()), layout_);
    const LaidOutWidget* hit = HitTest(layout_, {x, y});
    if (!hit) return false;
    if (hit->button || hit->toggle) {
        const std::string& name = hit->object->name;
        if (Trace::On()) Trace::Emit("click", {{"name", name}});
        if (hit->button && hit->button->interactable) hit->button->held = true;
        if (!Press(*hit) && Trace::On()) Trace::Emit("click_ignored", {{"name", name}});
    }
    // Also reached for a backdrop and for a control that refused the press, which keeps the press
    // from whatever lies beneath. Only a miss returns false.
    return true;
}

void UIController::Fields(FieldVisitor& v) {
    Field(v, "m_txtDebug", m_txtDebug);
    Field(v, "MUiSettingView", MUiSettingView);
    Field(v, "MGameController", MGameController);
    Field(v, "MMainMenuView", MMainMenuView);
    Field(v, "MUiGameFailView", MUiGameFailView);
    Field(v, "MUiGameWinView", MUiGameWinView);
    Field(v, "MUiMaskView", MUiMaskView);
    Field(v, "m_flash", m_flash);
}

}  // namespace rf
