/*
 * Update checks each frame whether play is uncovered and the next ring has a boss part, and the
 * first time both hold it starts the toast and stores the key. From then on done_ blocks another
 * start, while shownAt_ marks a toast that is still on screen. The windows and the tower are
 * reached through the UI controller above this object; without one, no hint starts.
 */
#include "ui/UIDarkHint.h"

#include "ball/EnemyCollision.h"
#include "flow/GameController.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"
#include "ui/UIController.h"
#include "ui/UIFramework.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UIMaskView.h"
#include "ui/UIStartMenuView.h"

namespace rf {

RF_COMPONENT(UIDarkHint);

void UIDarkHint::Start() {
    tween_.scaleFrom = 0.85f;
    tween_.slideFrom = {0, 30};
    tween_.hideTime = 0.3f;
    done_ = GlobalDataCenter::Instance()->HasParam(kShownKey);
    if (m_toast) tween_.Apply(*m_toast, scene()->time());
}

bool UIDarkHint::Playing() const {
    UIController* ui = sceneObject()->GetInParent<UIController>();
    if (!ui) return false;
    const UIFramework* windows[] = {ui->MMainMenuView.get(), ui->MUiGameFailView.get(),
                                    ui->MUiGameWinView.get(), ui->MUiMaskView.get()};
    for (const UIFramework* w : windows)
        if (w && w->IsVisible()) return false;
    return true;
}

bool UIDarkHint::DarkRingAhead() const {
    UIController* ui = sceneObject()->GetInParent<UIController>();
    GameController* game = ui ? ui->MGameController.get() : nullptr;
    LevelController* tower = game ? game->MLevelController.get() : nullptr;
    SceneObject* core = tower ? tower->m_objCore.get() : nullptr;
    if (!core) return false;
    // Smashed rings leave the core: the first ring in it is the one the ball meets next.
    for (size_t i = 0; i < core->childCount(); ++i) {
        Enemy* ring = core->child(i)->Get<Enemy>();
        if (!ring || ring->IsDeath()) continue;
        for (const auto& part : ring->m_parts)
            if (part && part->isBoss) return true;
        // Only the first standing ring counts: a dark one further down has to wait its turn.
        return false;
    }
    return false;
}

void UIDarkHint::Update() {
    float now = scene()->time();
    const bool playing = Playing();
    if (!done_ && playing && DarkRingAhead()) {
        done_ = true;
        // The hold begins after the ease-in, so the toast leaves showTime + m_hold seconds from
        // here.
        shownAt_ = now;
        // Stored as the toast starts, so a run cut short still counts as shown.
        GlobalDataCenter::Instance()->SetParam(kShownKey, 1);
        tween_.Go(true, now);
    }
    // It goes after its time, or at once when a window opens over play.
    if (shownAt_ >= 0 && tween_.target() &&
        (!playing || now - shownAt_ >= tween_.showTime + m_hold))
        tween_.Go(false, now);
    // Cleared only when the fade-out has ended, so showing() stays true through it.
    if (shownAt_ >= 0 && !tween_.target() && tween_.Settled(now)) shownAt_ = -1;
    if (m_toast) {
        tween_.Apply(*m_toast, now);
        // Set after Apply so that this value stands, whatever Apply leaves there.
        m_toast->interactable = false;
    }
}

void UIDarkHint::Fields(FieldVisitor& v) {
    Field(v, "m_toast", m_toast);
    Field(v, "m_hold", m_hold);
}

}  // namespace rf
