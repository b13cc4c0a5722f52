/*
 * The active flag switches at once and the look follows: Show and SetCovered give m_tween its
 * target, and StepTween puts the eased state on the window's CanvasGroup.
 */
#include "ui/UIFramework.h"

#include "core/Trace.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

namespace rf {

bool UIFramework::IsVisible() const {
    return sceneObject() && sceneObject()->activeSelf();
}

void UIFramework::Show(bool visible) {
    if (!sceneObject()) return;
    sceneObject()->SetActive(visible);
    if (Trace::On()) Trace::Emit("window", {{"name", sceneObject()->name}, {"visible", visible}});
    // A delay from DelayNextShow lasts for one call: even a Show(false) clears it, unused.
    float delay = nextDelay_ >= 0 ? nextDelay_ : m_showDelay;
    nextDelay_ = -1;
    // A reopened window starts uncovered; the controller's next Update covers it again if the
    // prompt is up.
    if (visible) covered_ = false;
    m_tween.Go(visible && !covered_, scene()->time(), visible ? delay : 0);
    StepTween();
    if (visible) onShowWnd();
}

void UIFramework::SetCovered(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    // A closed window only records the flag, as easing it here could bring it back into sight.
    if (IsVisible()) m_tween.Go(!covered, scene()->time());
}

void UIFramework::StepTween() {
    CanvasGroup* g = Group();
    if (!g) return;
    float now = scene()->time();
    m_tween.Apply(*g, now, m_panel.get());
    // A closed window is drawn only while it fades out.
    g->drawnWhileInactive = !IsVisible() && m_tween.Amount(now) > 0;
}

float UIFramework::shownAmount() const {
    return m_tween.Amount(scene()->time());
}

CanvasGroup* UIFramework::Group() {
    if (!group_ && sceneObject()) {
        group_ = sceneObject()->Get<CanvasGroup>();
        if (!group_) group_ = sceneObject()->Add<CanvasGroup>();
    }
    return group_.get();
}

void UIFramework::TweenFields(FieldVisitor& v) {
    Field(v, "m_showTime", m_tween.showTime);
    Field(v, "m_hideTime", m_tween.hideTime);
    Field(v, "m_showDelay", m_showDelay);
    Field(v, "m_scaleFrom", m_tween.scaleFrom);
    Field(v, "m_slideFrom", m_tween.slideFrom);
    Field(v, "m_panel", m_panel);
}

}  // namespace rf
