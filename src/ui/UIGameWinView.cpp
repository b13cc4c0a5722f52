#include "ui/UIGameWinView.h"

#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UIGameWinView);

namespace {
constexpr const char* kPressedKey = "instagram_pressed";
constexpr const char* kUrlKey = "url_instargam";
constexpr int kSocialAfterLevel = 4;  // the button shows from the level after this one

constexpr UIHandler<UIGameWinView> kHandlers[] = {
    {"onClickInstagram", [](UIGameWinView& v, int) { v.onClickInstagram(); }},
};
}  // namespace

void UIGameWinView::Show(int level) {
    UIFramework::Show(true);
    if (m_txtComplete)
        m_txtComplete->text =
            "Level <color=#8f4043>" + std::to_string(level) + "</color>\nCOMPLETED!";
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    if (m_instagram)
        m_instagram->SetActive(data->level() > kSocialAfterLevel && !data->HasParam(kPressedKey));
}

void UIGameWinView::onClickInstagram() {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    Device::OpenURL(services(), data->GetRemoteStr(kUrlKey, SocialPage(services())));
    data->SetParam(kPressedKey, 1);
    if (m_instagram) m_instagram->SetActive(false);
}

std::string UIGameWinView::SocialPage(Services& run) {
    return Config::Get(run, Config::kSocialPage);
}

bool UIGameWinView::RunHandler(std::string_view name, int arg) {
    return RunHandlerIn(kHandlers, *this, name, arg);
}
bool UIGameWinView::HasHandler(std::string_view name) const {
    return HasHandlerIn(kHandlers, name);
}

void UIGameWinView::Fields(FieldVisitor& v) {
    Field(v, "m_txtComplete", m_txtComplete);
    Field(v, "m_instagram", m_instagram);
}

}  // namespace rf
