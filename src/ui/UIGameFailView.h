// The fail screen: opened when the ball dies, with the continue control when a continue is
// offered and the restart control otherwise.
#pragma once

#include "ui/UIFramework.h"

namespace rf {

class UIText;

class UIGameFailView : public ComponentOf<UIGameFailView, UIFramework> {
public:
    Ref<SceneObject> m_restart;
    Ref<SceneObject> m_continue;
    Ref<SceneObject> m_noThanks;
    Ref<UIText> m_txtTimer;
    Ref<UIText> m_txtScores;
    Ref<UIText> m_txtBest;
    float m_timeShow = 0;  // seconds left on the continue countdown; <= 0: none

    // Opens the screen for a run that scored scores; percentComplete is not used.
    void Show(bool canContinue, int scores, float percentComplete);
    // Whether the continue control is showing.
    bool IsContinueOffered() const;

    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
