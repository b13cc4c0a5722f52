#include "ui/UIGameFailView.h"

#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UIGameFailView);

namespace {
constexpr float kCountdown = 6.5f;  // seconds on the continue countdown when the screen opens
}

void UIGameFailView::Show(bool canContinue, int scores, float /*percentComplete*/) {
    UIFramework::Show(true);
    if (m_txtScores) m_txtScores->text = std::to_string(scores);
    if (m_txtBest) m_txtBest->text = std::to_string(GlobalDataCenter::Instance()->bestScores());
    if (m_restart) m_restart->SetActive(!canContinue);
    if (m_continue) m_continue->SetActive(canContinue);
    if (m_noThanks) m_noThanks->SetActive(false);
    m_timeShow = kCountdown;
}

bool UIGameFailView::IsContinueOffered() const {
    return IsVisible() && m_continue && m_continue->activeSelf();
}

void UIGameFailView::Fields(FieldVisitor& v) {
    Field(v, "m_restart", m_restart);
    Field(v, "m_continue", m_continue);
    Field(v, "m_noThanks", m_noThanks);
    Field(v, "m_txtTimer", m_txtTimer);
    Field(v, "m_txtScores", m_txtScores);
    Field(v, "m_txtBest", m_txtBest);
}

}  // namespace rf
