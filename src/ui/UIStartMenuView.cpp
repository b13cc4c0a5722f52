#include "ui/UIStartMenuView.h"

#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "presentation/AudioController.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIController.h"
#include "ui/UILicencesView.h"

namespace rf {

RF_COMPONENT(UIStartMenuView);

namespace {
constexpr UIHandler<UIStartMenuView> kHandlers[] = {
    {"onClickSettings", [](UIStartMenuView& v, int) { v.onClickSettings(); }},
    {"onClickMute", [](UIStartMenuView& v, int) { v.onClickMute(); }},
    {"onClickVibro", [](UIStartMenuView& v, int) { v.onClickVibro(); }},
    {"onClickRateUS", [](UIStartMenuView& v, int) { v.onClickRateUS(); }},
    {"onClickLicences", [](UIStartMenuView& v, int) { v.onClickLicences(); }},
};
}  // namespace

void UIStartMenuView::Start() {
    if (m_btnDubl) m_btnDubl->SetActive(true);
    AudioController::MuteSFX(GlobalDataCenter::Instance()->muteSFX());
}

void UIStartMenuView::onShowWnd() {
    if (m_settings) m_settings->SetActive(false);
    if (m_licences && m_licences->IsVisible()) m_licences->Hide();
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    if (m_sfxMute) m_sfxMute->SetIsOn(data->muteSFX());
    if (m_vibroMute) m_vibroMute->SetIsOn(data->muteVibro());
}

void UIStartMenuView::onClickSettings() {
    if (m_settings) m_settings->SetActive(!m_settings->activeSelf());
}

void UIStartMenuView::onClickMute() {
    if (!m_sfxMute) return;
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    data->muteSFX(m_sfxMute->isOn);
    AudioController::MuteSFX(data->muteSFX());
}

void UIStartMenuView::onClickVibro() {
    if (m_vibroMute) GlobalDataCenter::Instance()->muteVibro(m_vibroMute->isOn);
}

void UIStartMenuView::onClickLicences() {
    if (m_licences) m_licences->Show(true);
}

void UIStartMenuView::onClickRateUS() {
    UIController* ui = UIController::Instance();
    if (ui && ui->ShowRateUS(true)) return;
    Device::OpenURL(services(), GetMyURL(services()));
}

std::string UIStartMenuView::GetMyURL(Services& run) {
    return Config::Get(run, Config::kStorePage);
}

bool UIStartMenuView::RunHandler(std::string_view name, int arg) {
    return RunHandlerIn(kHandlers, *this, name, arg);
}
bool UIStartMenuView::HasHandler(std::string_view name) const {
    return HasHandlerIn(kHandlers, name);
}

void UIStartMenuView::Fields(FieldVisitor& v) {
    Field(v, "m_settings", m_settings);
    Field(v, "m_btnDubl", m_btnDubl);
    Field(v, "m_sfxMute", m_sfxMute);
    Field(v, "m_vibroMute", m_vibroMute);
    Field(v, "m_licences", m_licences);
}

}  // namespace rf
