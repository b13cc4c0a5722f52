#include "ui/UIController.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "flow/GameController.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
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
}

void UIController::OnCreate() { _instance = this; }

UIController::~UIController() {
    if (_instance == this) _instance = nullptr;
}

void UIController::Awake() {
    Input::SetClickHandler([](const std::string& control) {
        UIController* ui = UIController::Instance();
        return ui && ui->ClickControl(control);
    });
}

void UIController::OnDestroy() {
    if (_instance == this) Input::SetClickHandler(nullptr);
}

void UIController::Start() { ShowMainMenu(true); }

namespace {
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

bool UIController::ClickControl(const std::string& control) {
    std::vector<UIButton*> buttons;
    sceneObject()->GetAllInChildren<UIButton>(buttons);  // shown controls only
    for (UIButton* b : buttons)
        if (SameName(b->sceneObject()->name, control) && b->isActiveAndEnabled()) {
            b->Click();
            return true;
        }
    return false;
}

void UIController::DebugOut(const std::string& str) {
    if (m_txtDebugLines > kDebugLines - 1) {
        m_txtDebugLines = 0;
        debugText_.clear();
    }
    debugText_ += str;
    debugText_ += '\n';
    m_txtDebugLines += 1;
    if (m_txtDebug) m_txtDebug->text = debugText_;
}

void UIController::ShowMainMenu(bool show) {
    if (!MMainMenuView) return;
    if (show) MMainMenuView->Show(true);
    else if (MMainMenuView->IsVisible()) MMainMenuView->Show(false);
}

void UIController::ShowGameOver(bool canContinue, int scores) {
    if (MUiGameFailView) MUiGameFailView->Show(canContinue, scores, 0);
}

void UIController::ShowWin(int level) {
    if (MUiGameWinView) MUiGameWinView->Show(level);
}

bool UIController::ShowRateUS(bool force) {
    if (!MUiMaskView || !MUiMaskView->CanShow(force)) return false;
    MUiMaskView->Show(true);
    return true;
}

void UIController::onClickContinue() {
    if (MGameController) MGameController->Continue();
    if (MUiGameFailView) MUiGameFailView->Hide();
}

void UIController::onClickPlayMain() { ShowMainMenu(false); }

void UIController::onClickNext() {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    data->level(data->level() + 1);
    if (MUiGameWinView) MUiGameWinView->Hide();
    if (MGameController) MGameController->Restart();
    if (MUiSettingView) MUiSettingView->UpdateUI(0, data->scores());
    ShowMainMenu(true);
}

void UIController::onClickRestart() {
    if (MUiGameFailView) MUiGameFailView->Hide();
    ShowMainMenu(true);
    if (MUiSettingView) MUiSettingView->UpdateUI(0, 0);
    if (MGameController) MGameController->Restart();
}

bool UIController::RunHandler(const std::string& name) {
    if (name == "onClickContinue") onClickContinue();
    else if (name == "onClickPlayMain") onClickPlayMain();
    else if (name == "onClickNext") onClickNext();
    else if (name == "onClickRestart") onClickRestart();
    else return false;
    return true;
}

bool UIController::HasHandler(const std::string& name) {
    return name == "onClickContinue" || name == "onClickPlayMain" || name == "onClickNext" ||
           name == "onClickRestart";
}

void UIController::Fields(FieldVisitor& v) {
    Field(v, "m_txtDebug", m_txtDebug);
    Field(v, "MUiSettingView", MUiSettingView);
    Field(v, "MGameController", MGameController);
    Field(v, "MMainMenuView", MMainMenuView);
    Field(v, "MUiGameFailView", MUiGameFailView);
    Field(v, "MUiGameWinView", MUiGameWinView);
    Field(v, "MUiMaskView", MUiMaskView);
}

}  // namespace rf
