// The fail screen, opened when the ball dies: the run's score counting up, the best score,
// and for 6.5 s a countdown on the continue offer (when one is made), with a decline control
// from 1.4 s on; when the offer runs out or is declined the restart control takes its place.
#pragma once

#include "ui/UIFramework.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIText;

class UIGameFailView : public ComponentOf<UIGameFailView, UIFramework>, public UIHandlerHost {
public:
    Ref<SceneObject> m_restart;
    Ref<SceneObject> m_continue;
    Ref<SceneObject> m_noThanks;
    Ref<UIText> m_txtTimer;
    Ref<UIText> m_txtScores;  // its object carries a ParticleController for the count-up
    Ref<UIText> m_txtBest;
    float m_timeShow = 0;  // seconds left on the continue countdown; <= 0: none

    // Opens the screen for a run that scored scores; percentComplete is not used.
    void Show(bool canContinue, int scores, float percentComplete);
    // The decline control's handler.
    void onClickContinueCancel() { CancelContinueInt(); }
    // Restart replaces continue (the countdown goes on).
    void CancelContinueInt();
    void ShowNoThanks();
    // Whether the continue control is showing.
    bool IsContinueOffered() const;

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;

    // The countdown, while the screen is shown.
    void Update() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
