// A one-time hint for new players: when the first ring with a dark segment comes up under the
// ball, a toast saying that black is deadly eases in, stays a moment and eases out (at once
// when a window opens). Stored ("hint_dark"), so it never comes back.
#pragma once

#include "platform/Scene.h"
#include "ui/GroupTween.h"

namespace rf {

class CanvasGroup;

class UIDarkHint : public ComponentOf<UIDarkHint> {
public:
    Ref<CanvasGroup> m_toast;  // the hint's plate and text
    float m_hold = 2.4f;       // seconds it stays once in

    // The key stored once the hint has shown.
    static constexpr const char* kShownKey = "hint_dark";
    bool showing() const { return shownAt_ >= 0; }

    void Start() override;
    // Watches the ring under the ball during play; eases the toast.
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    // No window is open (the player is in play).
    bool Playing() const;
    // Whether the highest ring still standing has a dark segment (false with no tower).
    bool DarkRingAhead() const;
    GroupTween tween_;
    float shownAt_ = -1;
    bool done_ = false;  // shown in an earlier run, or in this one
};

}  // namespace rf
