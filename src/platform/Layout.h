// Where the widgets lie on the screen: every widget's rectangle in screen pixels for a screen
// size, from the canvases and RectTransforms (Widgets.h), and the hit test on them.
#pragma once

#include <optional>
#include <vector>

#include "core/Math.h"

namespace rf {

class Canvas;
class CanvasGroup;
class Scene;
class SceneObject;
class UIButton;
class UIImage;
class UIText;
class UIToggle;

// One widget as laid out: an active object under a canvas with an enabled image, label,
// button or toggle (or one under a group drawn while inactive, CanvasGroup).
struct LaidOutWidget {
    SceneObject* object = nullptr;
    Rect rect;  // screen pixels, origin top-left, y down, as drawn (groups' moves applied)
    // Screen pixels per reference pixel of its canvas, times the scale of the groups above.
    float scale = 1;
    float groupScale = 1;  // the part of scale the groups above give
    float alpha = 1;       // the opacity of the groups above, multiplied
    UIImage* image = nullptr;
    UIText* text = nullptr;
    UIButton* button = nullptr;
    UIToggle* toggle = nullptr;
    bool controlsLive = true;  // no group above makes its controls ignore presses
    bool live = true;          // not under an inactive object that is only drawn

    // A button or toggle whose groups let it take presses, or an image that holds presses
    // back from what lies below; nothing that is only drawn.
    bool TakesPresses() const;
};

// Screen pixels per reference pixel of canvas on a width x height screen.
float CanvasScale(const Canvas& canvas, int width, int height);

// Lays out every widget of the scene's canvases for a width x height screen, in drawing
// order (canvases by sort order, parents before children, siblings in order); inactive
// objects and everything under them are left out. out is emptied first; once it has grown to
// the screens' size, laying out allocates nothing.
void LayOutWidgets(const Scene& scene, int width, int height, std::vector<LaidOutWidget>& out);

// The topmost widget under point (the last in drawing order) that takes presses; null when
// none does. Rectangles include their edges.
const LaidOutWidget* HitTest(const std::vector<LaidOutWidget>& widgets, Vec2 point);

// The rectangle of object on a width x height screen, where its anchors put it (the moves of
// groups left out); nullopt when no canvas holds it.
std::optional<Rect> WidgetRect(const SceneObject& object, int width, int height);

}  // namespace rf
