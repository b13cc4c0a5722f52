#include "ui/UIGameFailView.h"

#include <memory>

#include "effects/EFFScore.h"
#include "effects/ParticleController.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UIGameFailView);

namespace {
constexpr float kCountdown = 6.5f;   // seconds on the continue countdown when the screen opens
constexpr float kNoThanksAt = 1.4f;  // seconds until the decline control shows
constexpr float kCountUp = 0.4f;     // seconds the score takes to count up

constexpr UIHandler<UIGameFailView> kHandlers[] = {
    {"onClickContinueCancel", [](UIGameFailView& v, int) { v.onClickContinueCancel(); }},
};
}  // namespace

void UIGameFailView::Show(bool canContinue, int scores, float /*percentComplete*/) {
    UIFramework::Show(true);
    if (m_txtScores) {
        if (auto* fx = m_txtScores->sceneObject()->Get<ParticleController>())
            fx->AddEffect(std::make_unique<EFFScore>(0, scores, kCountUp));
        else
            m_txtScores->text = std::to_string(scores);
    }
    if (m_txtBest) m_txtBest->text = std::to_string(GlobalDataCenter::Instance()->bestScores());
    if (m_restart) m_restart->SetActive(!canContinue);
    if (m_continue) m_continue->SetActive(canContinue);
    if (m_noThanks) m_noThanks->SetActive(false);
    // A decline control still pending from an earlier opening would show too early.
    Scene* scene = sceneObject()->scene();
    scene->CancelInvoke(this);
    scene->Invoke(
        this, [this] { ShowNoThanks(); }, kNoThanksAt);
    m_timeShow = kCountdown;
}

void UIGameFailView::CancelContinueInt() {
    if (m_restart) m_restart->SetActive(true);
    if (m_continue) m_continue->SetActive(false);
}

void UIGameFailView::ShowNoThanks() {
    if (m_noThanks) m_noThanks->SetActive(true);
}

bool UIGameFailView::IsContinueOffered() const {
    return IsVisible() && m_continue && m_continue->activeSelf();
}

void UIGameFailView::Update() {
    if (m_timeShow <= 0) return;
    if (m_txtTimer) {
        // The digit changes once a second: the label's text is set only then.
        std::string digit = std::to_string(static_cast<int>(m_timeShow));
        if (m_txtTimer->text != digit) m_txtTimer->text = digit;
    }
    m_timeShow -= scene()->deltaTime();
    if (m_timeShow < 1) {
        m_timeShow = -1;
        CancelContinueInt();
    }
}

bool UIGameFailView::RunHandler(std::string_view name, int arg) {
    return RunHandlerIn(kHandlers, *this, name, arg);
}
bool UIGameFailView::HasHandler(std::string_view name) const {
    return HasHandlerIn(kHandlers, name);
}

void UIGameFailView::Fields(FieldVisitor& v) {
    TweenFields(v);
    Field(v, "m_restart", m_restart);
    Field(v, "m_continue", m_continue);
    Field(v, "m_noThanks", m_noThanks);
    Field(v, "m_txtTimer", m_txtTimer);
    Field(v, "m_txtScores", m_txtScores);
    Field(v, "m_txtBest", m_txtBest);
}

}  // namespace rf
