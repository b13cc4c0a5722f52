// Base of the full-screen windows: a window is shown by activating its scene object. What the
// player sees eases in and out with it (a CanvasGroup on the window, stepped by the UI
// controller every frame): a closed window fades out after it was deactivated, and a window
// under the rate prompt fades away while staying open.
#pragma once

#include "platform/Scene.h"
#include "ui/GroupTween.h"

namespace rf {

class CanvasGroup;

class UIFramework : public Component {
public:
    // The window object's own active flag.
    bool IsVisible() const;
    // Activates (true) or deactivates the window and emits the trace event "window" {name,
    // visible}; showing it also runs onShowWnd. The look eases to match.
    void Show(bool visible);
    void Hide() { Show(false); }
    // Runs each time the window is shown.
    virtual void onShowWnd() {}

    // How the window eases in and out (content: m_showTime, m_hideTime, m_showDelay,
    // m_scaleFrom, m_slideFrom, m_panel).
    GroupTween m_tween;
    float m_showDelay = 0;  // seconds the window waits, unseen, before easing in
    // The part that scales and slides (a card, a panel); the rest (a backdrop) only fades.
    // None: the whole window moves.
    Ref<CanvasGroup> m_panel;

    // The next Show(true) waits delay seconds instead of m_showDelay before easing in.
    void DelayNextShow(float delay) { nextDelay_ = delay; }
    // Fades the open window away (true) while another lies over it, and back (false); its
    // controls take no presses meanwhile.
    void SetCovered(bool covered);
    bool covered() const { return covered_; }
    // Brings the look to the game clock's time; the UI controller runs it every frame.
    void StepTween();
    // How far the window is shown as drawn, 0..1.
    float shownAmount() const;
    // The group that carries the look (added when the content gives none).
    CanvasGroup* Group();

protected:
    // The easing fields, for the Fields of each window type.
    void TweenFields(FieldVisitor& v);

private:
    Ref<CanvasGroup> group_;
    float nextDelay_ = -1;
    bool covered_ = false;
};

}  // namespace rf
