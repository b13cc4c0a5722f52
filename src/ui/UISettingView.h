// The in-game HUD: level numbers at the ends of the progress bar, the score, and the
// circular fire meter with its warning.
#pragma once

#include "platform/Scene.h"

namespace rf {

class UIText;
class UIImage;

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

    // Tints the images on m_core's direct children, keeping each image's alpha.
    void SetColor(ColorRGBA c);
    // Level numbers from the store, progress 0..1 on the bar, and the score; emits the trace
    // event "hud" {left, right, progress, score}.
    void UpdateUI(float progress, int scores);
    // Shows or hides the fire meter (a change empties it) and colours it at 85 % opacity.
    void ShowFireBar(bool show, ColorRGBA color);
    void ShowWarningFire(bool show);
    void UpdateFireBar(float progress) { m_targetCircleAmount = progress; }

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
    void Fields(FieldVisitor& v) override;

private:
    float progress_ = 0;
    int scores_ = 0;
    bool fireShown_ = false;
    bool warningShown_ = false;
    float circleFill_ = 0;
    ColorRGBA fireColor_ = ColorRGBA::white();
    ColorRGBA color_ = ColorRGBA::white();
};

}  // namespace rf
