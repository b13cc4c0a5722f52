#include "ui/UISettingView.h"

#include <algorithm>
#include <cmath>

#include "core/Contrast.h"
#include "core/Trace.h"
#include "effects/Effect.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UISettingView);

namespace {
constexpr float kFireBarAlpha = 0.85f;
// The screens' dark ink and light paper, the two shades labels and tracks choose from.
constexpr ColorRGBA kInk{0x2B / 255.0f, 0x2D / 255.0f, 0x42 / 255.0f, 1};
constexpr ColorRGBA kPaper = ColorRGBA::white();
// "+2": rises this far (reference pixels) and fades over this long (seconds).
constexpr float kPlusRise = 80;
constexpr float kPlusTime = 0.6f;
// A digit's width as a share of the font size (the bold face), and the gap between the
// score's end and its "+2", reference pixels.
constexpr float kDigitWidth = 0.6f;
constexpr float kPlusGap = 16;
// The meter pulses when its target grows by more than this between frames (a smash).
constexpr float kPulseStep = 0.005f;
// The warning blinks this often (per second) while it shows.
constexpr float kWarnBlink = 5;
}  // namespace

void UISettingView::SetColor(ColorRGBA c) {
    color_ = c;
    if (!m_core) return;
    for (size_t i = 0; i < m_core->childCount(); ++i)
        if (UIImage* img = m_core->child(i)->Get<UIImage>())
            img->color = {c.r, c.g, c.b, img->color.a};
}

void UISettingView::FitReadable(ColorRGBA c) {
    ColorRGBA on = ReadableOn({c.r, c.g, c.b, 1}, kInk, kPaper);
    if (m_txtNumL) m_txtNumL->color = on;
    if (m_txtNumR) m_txtNumR->color = {c.r, c.g, c.b, 1};
    if (m_imgTrack) m_imgTrack->color = {on.r, on.g, on.b, m_imgTrack->color.a};
    if (m_imgPlateR) m_imgPlateR->color = {on.r, on.g, on.b, m_imgPlateR->color.a};
}

void UISettingView::ShowScoreArea(bool show) {
    if (show != scoreArea_.target()) scoreArea_.Go(show, scene()->time());
}

void UISettingView::ShowFireGlow(bool burning) {
    if (burning != glow_.target()) glow_.Go(burning, scene()->time());
}

void UISettingView::ShowBest(int scores) {
    int stored = GlobalDataCenter::Instance()->bestScores();
    best_ = std::max(stored, scores);
    if (!m_txtBest) return;
    // Before a first best there is nothing to beat: the label stays empty.
    std::string text = stored > 0 ? "BEST " + std::to_string(best_) : std::string();
    if (m_txtBest->text != text) m_txtBest->text = text;
}

void UISettingView::UpdateUI(float progress, int scores) {
    int level = GlobalDataCenter::Instance()->level();
    // A smash moves the bar on: the score punches, and a smash worth more than one pops up.
    if (progress > progress_ && scores > scores_) {
        float now = scene()->time();
        scorePunch_.Play(now);
        if (scores - scores_ > 1 && m_txtPlus) {
            m_txtPlus->text = "+" + std::to_string(scores - scores_);
            plusSince_ = now;
            // It pops up just past the score's right end, however many digits it has.
            auto* at = m_txtPlus->GetComponent<RectTransform>();
            if (at && m_txtScore) {
                float digits = static_cast<float>(std::to_string(scores).size());
                at->anchoredPosition.x = digits * kDigitWidth * m_txtScore->fontSize / 2 + kPlusGap;
            }
        }
    }
    progress_ = progress;
    scores_ = scores;
    ShowBest(scores);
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
    // The comparison asks the object itself when one is bound, so a change made to it elsewhere is
    // noticed too.
    if (show != fireBarShown()) {
        fireShown_ = show;
        if (m_circleBar) m_circleBar->SetActive(show);
        circleFill_ = 0;
        if (m_imgCircleBar) m_imgCircleBar->fillAmount = 0;
        // The target must be cleared with the fill, or the next FixedUpdate would start refilling
        // toward the old value.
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
    scoreArea_.showTime = 0.2f;
    scoreArea_.scaleFrom = 1;
    scoreArea_.Set(true);
    glow_.showTime = 0.25f;
    glow_.hideTime = 0.4f;
    glow_.scaleFrom = 1;
    glow_.Set(false);
    Update();
}

void UISettingView::Update() {
    float now = scene()->time();
    if (m_scoreArea) {
        scoreArea_.Apply(*m_scoreArea, now);
        m_scoreArea->interactable = true;  // nothing in it takes presses
    }
    if (CanvasGroup* g = m_txtScore ? m_txtScore->GetComponent<CanvasGroup>() : nullptr)
        g->scale = scorePunch_.Scale(now);
    if (CanvasGroup* g = m_txtPlus ? m_txtPlus->GetComponent<CanvasGroup>() : nullptr) {
        float t = plusSince_ < 0 ? 1 : Clamp01((now - plusSince_) / kPlusTime);
        g->alpha = 1 - t * t;
        g->offset = {0, -kPlusRise * EaseOut(t)};
        g->scale = 1 + 0.35f * (1 - EaseOut(Clamp01(t * 4)));
        if (t >= 1) plusSince_ = -1;
    }
    // The meter swells each time a smash feeds it.
    if (m_targetCircleAmount > lastTarget_ + kPulseStep && fireBarShown()) meterPulse_.Play(now);
    lastTarget_ = m_targetCircleAmount;
    if (CanvasGroup* g = m_circleBar ? m_circleBar->Get<CanvasGroup>() : nullptr)
        g->scale = meterPulse_.Scale(now);
    if (CanvasGroup* g = m_objWarning ? m_objWarning->Get<CanvasGroup>() : nullptr)
        g->alpha = 0.55f + 0.45f * std::cos(now * kWarnBlink * 2 * kPi);
    if (m_fireGlow) {
        // A slow breath and a quick flicker, like a flame's light.
        float flicker = 0.8f + 0.12f * std::sin(now * 7.3f) + 0.08f * std::sin(now * 17.9f);
        m_fireGlow->alpha = Clamp01(glow_.Amount(now) * flicker);
        m_fireGlow->interactable = false;
    }
}

void UISettingView::FixedUpdate() {
    // Covers half the remaining distance each step: from 0 toward 1 the fill goes 0.5, 0.75,
    // 0.875. With an image bound, the next step starts from its clamped fill.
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
    Field(v, "m_imgTrack", m_imgTrack);
    Field(v, "m_imgPlateR", m_imgPlateR);
    Field(v, "m_txtBest", m_txtBest);
    Field(v, "m_txtPlus", m_txtPlus);
    Field(v, "m_scoreArea", m_scoreArea);
    Field(v, "m_fireGlow", m_fireGlow);
}

}  // namespace rf
