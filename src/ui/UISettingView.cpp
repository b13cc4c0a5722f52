#include "ui/UISettingView.h"

#include "core/Trace.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UISettingView);

namespace {
constexpr float kFireBarAlpha = 0.85f;
}

void UISettingView::SetColor(ColorRGBA c) {
    color_ = c;
    if (!m_core) return;
    for (size_t i = 0; i < m_core->childCount(); ++i)
        if (UIImage* img = m_core->child(i)->Get<UIImage>())
            img->color = {c.r, c.g, c.b, img->color.a};
}

void UISettingView::UpdateUI(float progress, int scores) {
    int level = GlobalDataCenter::Instance()->level();
    progress_ = progress;
    scores_ = scores;
    if (m_txtNumL) m_txtNumL->text = std::to_string(level);
    if (m_txtNumR) m_txtNumR->text = std::to_string(level + 1);
    if (m_imgBar) m_imgBar->fillAmount = Clamp01(progress);
    if (m_txtScore) m_txtScore->text = "<color=#8f4043>" + std::to_string(scores) + "</color>";
    if (Trace::On())
        Trace::Emit(
            "hud",
            {{"left", level}, {"right", level + 1}, {"progress", progress}, {"score", scores}});
}

void UISettingView::ShowFireBar(bool show, ColorRGBA color) {
    if (show != fireBarShown()) {
        fireShown_ = show;
        if (m_circleBar) m_circleBar->SetActive(show);
        circleFill_ = 0;
        if (m_imgCircleBar) m_imgCircleBar->fillAmount = 0;
        m_targetCircleAmount = 0;
    }
    fireColor_ = {color.r, color.g, color.b, kFireBarAlpha};
    if (m_imgCircleBar) m_imgCircleBar->color = fireColor_;
}

bool UISettingView::fireBarShown() const {
    return m_circleBar ? m_circleBar->activeSelf() : fireShown_;
}

float UISettingView::circleFill() const {
    return m_imgCircleBar ? m_imgCircleBar->fillAmount : circleFill_;
}

void UISettingView::ShowWarningFire(bool show) {
    warningShown_ = show;
    if (m_objWarning && m_objWarning->activeSelf() != show) m_objWarning->SetActive(show);
}

void UISettingView::Start() {
    UpdateUI(0, GlobalDataCenter::Instance()->scores());
    ShowFireBar(false, ColorRGBA::white());
}

void UISettingView::FixedUpdate() {
    circleFill_ = (m_targetCircleAmount + circleFill()) * 0.5f;
    if (m_imgCircleBar) m_imgCircleBar->fillAmount = Clamp01(circleFill_);
}

void UISettingView::Fields(FieldVisitor& v) {
    Field(v, "m_core", m_core);
    Field(v, "m_txtNumL", m_txtNumL);
    Field(v, "m_txtNumR", m_txtNumR);
    Field(v, "m_imgBar", m_imgBar);
    Field(v, "m_txtScore", m_txtScore);
    Field(v, "m_objWarning", m_objWarning);
    Field(v, "m_circleBar", m_circleBar);
    Field(v, "m_imgCircleBar", m_imgCircleBar);
}

}  // namespace rf
