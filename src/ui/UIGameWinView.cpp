#include "ui/UIGameWinView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/EFFScore.h"
#include "effects/EFFTurnActive.h"
#include "effects/ParticleController.h"
#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UIGameWinView);

namespace {
constexpr const char* kPressedKey = "instagram_pressed";
constexpr const char* kUrlKey = "url_instargam";
constexpr int kSocialAfterLevel = 4;  // the button shows from the level after this one
// The count starts once the card is this far into its easing, seconds.
constexpr float kCountAfterIn = 0.1f;
constexpr float kMarkPop = 0.25f;  // seconds the mark takes to pop in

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
    // The run's score counts up as the card arrives; the best is the stored one, or the run's
    // when it is higher (the store takes it in at the run's end).
    int scores = data->scores(), best = data->bestScores();
    newBest_ = scores > best;
    float countFrom = m_showDelay + kCountAfterIn;
    if (m_txtScore) {
        auto* fx = m_txtScore->sceneObject()->Get<ParticleController>();
        m_txtScore->text = "0";
        if (fx) {
            fx->ClearEffects();
            // A wait (the label is already shown), then the count.
            fx->AddEffect(std::make_unique<EFFTurnActive>(true, countFrom, false));
            fx->AddEffect(std::make_unique<EFFScore>(0, scores, CountTime(scores)));
        } else {
            m_txtScore->text = std::to_string(scores);
        }
    }
    if (m_txtBest) m_txtBest->text = "BEST " + std::to_string(newBest_ ? scores : best);
    markAt_ = scene()->time() + countFrom + CountTime(scores);
    if (m_newBest) m_newBest->SetActive(newBest_);
    Update();
}

void UIGameWinView::Update() {
    CanvasGroup* g = m_newBest ? m_newBest->Get<CanvasGroup>() : nullptr;
    if (!g) return;
    float t = scene()->time() - markAt_;
    if (t < 0) {
        g->alpha = 0;
        return;
    }
    float in = EaseOut(t / kMarkPop);
    g->alpha = in;
    // Pops in large, then breathes gently.
    g->scale = 1.6f - 0.6f * in + 0.05f * std::sin(t * 5.0f) * in;
}

float UIGameWinView::CountTime(int scores) const {
    // About twenty points a second, so that a small score does not crawl.
    return std::clamp(0.05f * static_cast<float>(scores), std::min(0.25f, m_countTime),
                      m_countTime);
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
    TweenFields(v);
    Field(v, "m_txtComplete", m_txtComplete);
    Field(v, "m_instagram", m_instagram);
    Field(v, "m_txtScore", m_txtScore);
    Field(v, "m_txtBest", m_txtBest);
    Field(v, "m_newBest", m_newBest);
    Field(v, "m_countTime", m_countTime);
}

}  // namespace rf
