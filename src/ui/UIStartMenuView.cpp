/*
 * Resets the start menu when it is shown, eases its parts and answers its buttons. A press arrives
 * by name, is looked up in one table, and its handler reads the switch and hands the value to the
 * store behind it. Motion follows the scene's time: two tweens drive the settings panel and the
 * hint, and the cue pulses from cueFrom_. Update writes the results into canvas groups, tweens
 * first and the licences' fade last, because the fade multiplies what the tweens left.
 */
#include "ui/UIStartMenuView.h"

#include <cmath>

#include "effects/Effect.h"
#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "presentation/AudioController.h"
#include "state/Ghosts.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIController.h"
#include "ui/UILicencesView.h"

namespace rf {

RF_COMPONENT(UIStartMenuView);

namespace {
constexpr const char* kHoldCueKey = "hint_hold";  // stored 1 once the first levels are won
constexpr float kCueBeat = 1.1f;                  // seconds between two pulses of the cue

constexpr UIHandler<UIStartMenuView> kHandlers[] = {
    {"onClickSettings", [](UIStartMenuView& v, int) { v.onClickSettings(); }},
    {"onClickMute", [](UIStartMenuView& v, int) { v.onClickMute(); }},
    {"onClickVibro", [](UIStartMenuView& v, int) { v.onClickVibro(); }},
    {"onClickGhost", [](UIStartMenuView& v, int) { v.onClickGhost(); }},
    {"onClickRateUS", [](UIStartMenuView& v, int) { v.onClickRateUS(); }},
    {"onClickLicences", [](UIStartMenuView& v, int) { v.onClickLicences(); }},
};
}  // namespace

bool UIStartMenuView::HoldCueDue() {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    // Both tests count: on level 3 without the key the cue is due, on level 4 it is not, even if
    // the key was never stored.
    return data->level() <= kHoldCueLevels && !data->HasParam(kHoldCueKey);
}

void UIStartMenuView::OnLevelWon(int level) {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    // At least, not equal: a win on level 5 also stores the key if it is still absent, while wins
    // on levels 1 and 2 store nothing.
    if (level >= kHoldCueLevels && !data->HasParam(kHoldCueKey)) data->SetParam(kHoldCueKey, 1);
}

void UIStartMenuView::Start() {
    if (m_btnDubl) m_btnDubl->SetActive(true);
    AudioController::MuteSFX(GlobalDataCenter::Instance()->muteSFX());
    panel_.scaleFrom = 0.9f;
    panel_.slideFrom = {0, 40};
    hint_.scaleFrom = 1;
    hint_.showTime = hint_.hideTime = 0.15f;
}

void UIStartMenuView::onShowWnd() {
    if (m_settings) m_settings->SetActive(false);
    panel_.Set(false);
    hint_.Set(true);
    if (m_licences && m_licences->IsVisible()) m_licences->Hide();
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    if (m_sfxMute) m_sfxMute->SetIsOn(data->muteSFX());
    if (m_vibroMute) m_vibroMute->SetIsOn(data->muteVibro());
    if (m_ghostShow) m_ghostShow->SetIsOn(Ghosts::shown(services()));
    if (m_txtBest) {
        int best = data->bestScores();
        m_txtBest->text = best > 0 ? "BEST " + std::to_string(best) : std::string();
    }
    // Decided once per showing; a level won later changes the cue only when the window is shown
    // again.
    cue_ = HoldCueDue();
    cueFrom_ = scene()->time();
    if (m_holdCue) m_holdCue->sceneObject()->SetActive(cue_);
    // Writes the reset state into the groups now, so that nothing left from the last showing is
    // drawn before the next update.
    Update();
}

void UIStartMenuView::onClickSettings() {
    if (!m_settings) return;
    bool open = !m_settings->activeSelf();
    // The panel goes inactive at once even when closing; the Update at the end marks it as still
    // drawn, so it can ease out instead of vanishing.
    m_settings->SetActive(open);
    float now = scene()->time();
    panel_.Go(open, now);
    hint_.Go(!open, now);
    Update();
}

void UIStartMenuView::Update() {
    float now = scene()->time();
    if (m_licences) m_licences->StepTween();
    if (m_settings) {
        if (CanvasGroup* g = m_settings->Get<CanvasGroup>()) {
            panel_.Apply(*g, now);
            g->interactable = true;  // its switches work as soon as it opens
            g->drawnWhileInactive = !m_settings->activeSelf() && panel_.Amount(now) > 0;
        }
    }
    if (m_hint) {
        hint_.Apply(*m_hint, now);
        // The cue: the pill breathes, and a ripple spreads from it on every beat.
        if (cue_) m_hint->scale = 1 + 0.05f * std::sin((now - cueFrom_) * 2 * kPi / kCueBeat);
    }
    if (m_holdCue && cue_) {
        // The share of the current beat, from 0 up to 1: 2.75 s after the start, fmod leaves 0.55,
        // so beat is 0.5 and the ripple's alpha factor is 0.25.
        float beat = std::fmod(now - cueFrom_, kCueBeat) / kCueBeat;
        m_holdCue->scale = 0.6f + 0.9f * EaseOut(beat);
        // Takes the hint's alpha before the loop below scales it, so the licences' fade enters the
        // ripple once, not twice.
        m_holdCue->alpha = (1 - beat) * (1 - beat) * (m_hint ? m_hint->alpha : 1);
        m_holdCue->interactable = false;
    }
    // While the licences are up, the rest of the menu fades away under them, so that none of
    // its edges shows round their card.
    const float face = m_licences ? 1 - m_licences->shownAmount() : 1;
    SceneObject* licences = m_licences ? m_licences->sceneObject() : nullptr;
    for (size_t i = 0; i < sceneObject()->childCount(); ++i) {
        SceneObject* part = sceneObject()->child(i);
        if (part == licences) continue;
        CanvasGroup* g = part->Get<CanvasGroup>();
        const bool eased =
            g == m_hint.get() || g == m_holdCue.get() || (m_settings && part == m_settings.get());
        if (!g) {
            // A part without a group needs one only once it has to fade; the group then stays and
            // gets alpha 1 again when the licences are gone.
            if (face >= 1) continue;
            g = part->Add<CanvasGroup>();
        }
        // Parts without easing get face itself. Multiplying their old alpha would compound from
        // frame to frame: at face 0.5, three updates would leave 0.125.
        g->alpha = eased ? g->alpha * face : face;
    }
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

void UIStartMenuView::onClickGhost() {
    if (m_ghostShow) Ghosts::SetShown(services(), m_ghostShow->isOn);
}

void UIStartMenuView::onClickLicences() {
    if (m_licences) m_licences->Show(true);
}

void UIStartMenuView::onClickRateUS() {
    UIController* ui = UIController::Instance();
    // With no controller, or when the prompt is not shown, control falls through to the store
    // page.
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
    TweenFields(v);
    Field(v, "m_settings", m_settings);
    Field(v, "m_btnDubl", m_btnDubl);
    Field(v, "m_sfxMute", m_sfxMute);
    Field(v, "m_vibroMute", m_vibroMute);
    Field(v, "m_ghostShow", m_ghostShow);
    Field(v, "m_hint", m_hint);
    Field(v, "m_holdCue", m_holdCue);
    Field(v, "m_txtBest", m_txtBest);
    Field(v, "m_licences", m_licences);
}

}  // namespace rf
