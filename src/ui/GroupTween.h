// Easing a group of widgets in and out (a window, a panel, a hint): its opacity, scale and a
// slide follow the effects' easing (EaseOut) over a short time, after an optional wait. A
// plain value: its owner calls Go when the target changes and Apply every frame.
#pragma once

#include "core/Math.h"

namespace rf {

class CanvasGroup;

struct GroupTween {
    float showTime = 0.25f;   // seconds to ease in
    float hideTime = 0.18f;   // seconds to ease out
    float scaleFrom = 0.92f;  // scale while hidden
    Vec2 slideFrom{0, 0};     // offset while hidden, reference pixels
    float shownAlpha = 1;     // opacity when fully shown

    // Eases towards shown (true) or hidden from wherever it is at game time now, after
    // waiting delay seconds (holding still meanwhile).
    void Go(bool shown, float now, float delay = 0);
    // Jumps to shown or hidden at once.
    void Set(bool shown);
    // The shown amount at game time now: 0 hidden .. 1 shown.
    float Amount(float now) const;
    bool target() const { return to_ > 0.5f; }
    // Done easing at game time now.
    bool Settled(float now) const;
    // Writes the look at game time now: opacity into g (its controls take presses only while
    // it is showing and more than half in), scale and slide into moved, or into g as well
    // when moved is null.
    void Apply(CanvasGroup& g, float now, CanvasGroup* moved = nullptr) const;

private:
    float from_ = 0, to_ = 0;
    float start_ = 0, time_ = 0;  // game time the easing starts, its length
};

}  // namespace rf
