// The in-game HUD: level numbers at the ends of the progress bar, the score, and the
// circular fire meter with its warning. Around them: the best score, a punch of the score at
// every smash and a "+2" in fire mode, a pulse of the meter as it fills, a glow at the screen's
// edges while fire burns, and level numbers and bar in shades that read on the level's colour.
#pragma once

#include "platform/Scene.h"
#include "ui/GroupTween.h"
#include "ui/Punch.h"

namespace rf {

class UIText;
class UIImage;
class CanvasGroup;

class UISettingView : public ComponentOf<UISettingView> {
public:
    Ref<SceneObject> m_core;  // direct children carry the tinted images
    Ref<UIText> m_txtNumL;
    Ref<UIText> m_txtNumR;
    Ref<UIImage> m_imgBar;
    Ref<UIText> m_txtScore;
    Ref<SceneObject> m_objWarning;
    Ref<SceneObject> m_circleBar;
    Ref<UIImage> m_imgCircleBar;
    float m_targetCircleAmount = 0;  // 0..1, the fill the fire meter moves toward
    // The parts around the rules (each may be none):
    Ref<UIImage> m_imgTrack;       // the bar's track behind its fill
    Ref<UIImage> m_imgPlateR;      // the disc behind the next level's number
    Ref<UIText> m_txtBest;         // "BEST n", small
    Ref<UIText> m_txtPlus;         // "+2" over the score when a smash scores more than 1
    Ref<CanvasGroup> m_scoreArea;  // the score, best and "+2" together
    Ref<CanvasGroup> m_fireGlow;   // the light at the screen's edges while fire burns

    // Tints the images on m_core's direct children, keeping each image's alpha.
    void SetColor(ColorRGBA c);
    // Level numbers from the store, progress 0..1 on the bar, and the score; emits the trace
    // event "hud" {left, right, progress, score}.
    void UpdateUI(float progress, int scores);
    // Shows or hides the fire meter (a change empties it) and colours it at 85 % opacity.
    void ShowFireBar(bool show, ColorRGBA color);
    void ShowWarningFire(bool show);
    void UpdateFireBar(float progress) { m_targetCircleAmount = progress; }

    // Gives the level numbers, the bar's track and the next level's disc the shade (dark or
    // light) that contrasts most with c, the colour SetColor gave the badges and the fill;
    // the next level's number takes c itself.
    void FitReadable(ColorRGBA c);
    // Eases the score area out while a window shows the score itself (the start menu, the
    // win card) and back in.
    void ShowScoreArea(bool show);
    // Lights the screen's edges while fire mode burns.
    void ShowFireGlow(bool burning);
    // The best score shown: the stored best, or the run's score once it is higher.
    int shownBest() const { return best_; }

    // Plain values of the last calls, readable without widgets.
    float progress() const { return progress_; }
    int shownScores() const { return scores_; }
    bool fireBarShown() const;
    ColorRGBA fireBarColor() const { return fireColor_; }
    float circleFill() const;
    ColorRGBA color() const { return color_; }
    bool warningShown() const { return warningShown_; }

    void Start() override;
    void FixedUpdate() override;
    // The punches, pulses and glow, eased on the game clock.
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    void ShowBest(int scores);
    Punch scorePunch_{0.28f, 0.2f};
    Punch meterPulse_{0.2f, 0.22f};
    float plusSince_ = -1;  // game time the "+2" popped; < 0: not showing
    GroupTween scoreArea_, glow_;
    float lastTarget_ = 0;
    int best_ = 0;
    float progress_ = 0;
    int scores_ = 0;
    bool fireShown_ = false;
    bool warningShown_ = false;
    float circleFill_ = 0;
    ColorRGBA fireColor_ = ColorRGBA::white();
    ColorRGBA color_ = ColorRGBA::white();
};

}  // namespace rf
