/*
 * Runs a rating prompt that is offered once. CanShow answers whether it may appear, and showing it
 * stores the flag that turns that answer to false. A star press records the rating and enables the
 * rate button, whose handler closes the prompt and acts on the recorded rating.
 */
#include "ui/UIMaskView.h"

#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIStartMenuView.h"

namespace rf {

RF_COMPONENT(UIMaskView);

namespace {
constexpr const char* kShownKey = "rateus_is_showed";
constexpr const char* kRateLevelKey = "inapp_rate_level_android";
// Level from which the prompt may follow a finished level, unless the server says otherwise.
constexpr int kRateLevel = 99;
constexpr int kAllStars = 5;       // the rating that leads to the store page
constexpr float kDimStar = 0.36f;  // alpha of a star not picked

constexpr UIHandler<UIMaskView> kHandlers[] = {
    {"onClickRate", [](UIMaskView& v, int num) { v.onClickRate(num); }},
    {"onClickRateUS", [](UIMaskView& v, int) { v.onClickRateUS(); }},
    {"onClickClose", [](UIMaskView& v, int) { v.onClickClose(); }},
};
}  // namespace

// The stored flag is tested first, so even a forced request is refused after one showing. The
// level test is inclusive: with the default of 99, level 99 passes and 98 does not.
bool UIMaskView::CanShow(bool force) const {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    if (data->HasParam(kShownKey)) return false;
    if (force) return true;
    return data->level() >= data->GetRemoteInt(kRateLevelKey, kRateLevel);
}

void UIMaskView::onShowWnd() {
    // Set on showing, not on rating, so closing the prompt unanswered also uses it up.
    GlobalDataCenter::Instance()->SetParam(kShownKey, 1);
}

void UIMaskView::EnableStars(int num) {
    if (!m_stars) return;
    // With num 3, children 0 to 2 get full alpha and the rest 0.36. A child without an image is
    // skipped but still takes up an index.
    for (size_t i = 0; i < m_stars->childCount(); ++i)
        if (UIImage* img = m_stars->child(i)->Get<UIImage>())
            img->color = {1, 1, 1, static_cast<int>(i) < num ? 1.0f : kDimStar};
}

void UIMaskView::onClickRate(int num) {
    m_starsRate = num;
    EnableStars(num);
    if (m_btnRateUs) m_btnRateUs->interactable = true;
}

void UIMaskView::onClickRateUS() {
    Hide();
    // Any other rating just closes the prompt.
    if (m_starsRate == kAllStars)
        Device::OpenURL(services(), UIStartMenuView::GetMyURL(services()));
}

bool UIMaskView::RunHandler(std::string_view name, int arg) {
    return RunHandlerIn(kHandlers, *this, name, arg);
}
bool UIMaskView::HasHandler(std::string_view name) const {
    return HasHandlerIn(kHandlers, name);
}

void UIMaskView::Fields(FieldVisitor& v) {
    TweenFields(v);
    Field(v, "m_stars", m_stars);
    Field(v, "m_core", m_core);
    Field(v, "m_btnRateUs", m_btnRateUs);
    Field(v, "m_starsRate", m_starsRate);
}

}  // namespace rf
