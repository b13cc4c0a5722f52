/*
 * Turns the object tree under each canvas into a flat list of screen rectangles, and answers hit
 * tests on that list. LayOutWidgets starts a recursive Visit at each usable canvas; it carries two
 * things down separately, the rectangle as anchored and the moves, opacity and press state
 * inherited from groups. Because parents are appended before their children, list order is drawing
 * order, and HitTest relies on it by searching from the back. WidgetRect climbs from one object
 * instead and ignores groups.
 */
#include "platform/Layout.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Widgets.h"

namespace rf {

namespace {

// The widget components of one object, told apart by their exact types (the widget classes
// are final), which costs far less than a cast per component and type.
struct Parts {
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    UIImage* image = nullptr;
    UIText* text = nullptr;
    UIButton* button = nullptr;
    UIToggle* toggle = nullptr;
    CanvasGroup* group = nullptr;
};

// Disabled images, labels, controls and groups come back as null. Canvas and RectTransform are
// kept even when disabled, so a disabled nested canvas still cuts its subtree off in Visit.
Parts PartsOf(const SceneObject& o) {
    Parts p;
    for (size_t i = 0, n = o.componentCount(); i < n; ++i) {
        Component* c = o.component(i);
        if (c->IsDestroyed()) continue;
        if (IsExactly<RectTransform>(*c))
            p.rect = static_cast<RectTransform*>(c);
        else if (IsExactly<UIImage>(*c))
            p.image = c->enabled() ? static_cast<UIImage*>(c) : nullptr;
        else if (IsExactly<UIText>(*c))
            p.text = c->enabled() ? static_cast<UIText*>(c) : nullptr;
        else if (IsExactly<UIButton>(*c))
            p.button = c->enabled() ? static_cast<UIButton*>(c) : nullptr;
        else if (IsExactly<UIToggle>(*c))
            p.toggle = c->enabled() ? static_cast<UIToggle*>(c) : nullptr;
        else if (IsExactly<Canvas>(*c))
            p.canvas = static_cast<Canvas*>(c);
        else if (IsExactly<CanvasGroup>(*c))
            p.group = c->enabled() ? static_cast<CanvasGroup*>(c) : nullptr;
    }
    return p;
}

// Where the groups above a widget draw it: a point p of the layout goes to p * k + move.
struct Placement {
    float k = 1;
    Vec2 move;
    Rect Map(const Rect& r) const {
        return {r.x * k + move.x, r.y * k + move.y, r.width * k, r.height * k};
    }
};

struct Inherited {
    Placement place;
    float alpha = 1;
    bool controlsLive = true;
    bool live = true;
};

// rect: the object's rectangle as laid out, before the groups' moves.
void Visit(const SceneObject& o, const Parts& parts, const Rect& rect, float scale, Inherited in,
           std::vector<LaidOutWidget>& out) {
    // in is a copy, so what a group changes reaches this object and its descendants, not its
    // siblings.
    if (const CanvasGroup* g = parts.group) {
        // Scaled about the rectangle's centre, then moved; composed with the groups above.
        Vec2 c{rect.x + rect.width / 2, rect.y + rect.height / 2};
        // The centre c stays put because c * s + c * (1 - s) = c: with centre x 100 and scale 0.5
        // the shift is 50, and a left edge at 80 lands on 90. The offset is in reference pixels,
        // hence the factor scale.
        Vec2 shift{c.x * (1 - g->scale) + g->offset.x * scale,
                   c.y * (1 - g->scale) + g->offset.y * scale};
        // The outer mapping applies to the inner shift too, so move must be updated with the outer
        // k, before k takes in this group's scale.
        in.place.move = {in.place.move.x + shift.x * in.place.k,
                         in.place.move.y + shift.y * in.place.k};
        in.place.k *= g->scale;
        in.alpha *= g->alpha;
        in.controlsLive = in.controlsLive && g->interactable;
    }
    if (parts.image || parts.text || parts.button || parts.toggle)
        out.push_back({const_cast<SceneObject*>(&o), in.place.Map(rect), scale * in.place.k,
                       in.place.k, in.alpha, parts.image, parts.text, parts.button, parts.toggle,
                       in.controlsLive, in.live});
    for (size_t i = 0, n = o.childCount(); i < n; ++i) {
        const SceneObject& child = *o.child(i);
        if (child.IsDestroyed()) continue;
        Parts cp = PartsOf(child);
        if (!child.activeSelf() && !(cp.group && cp.group->drawnWhileInactive)) continue;
        // The child is skipped here or its widgets would be listed twice.
        if (cp.canvas) continue;  // a canvas is a root of its own
        Inherited down = in;
        down.live = in.live && child.activeSelf();
        // The child is placed in the unmoved rect, since Map applies the groups' moves once at
        // output. A child without a RectTransform takes its parent's rectangle.
        Visit(child, cp, cp.rect ? cp.rect->Place(rect, scale) : rect, scale, down, out);
    }
}

bool Inside(const Rect& r, Vec2 p) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace

// A raycast image holds presses back even where a group has switched the controls off.
bool LaidOutWidget::TakesPresses() const {
    if (!live) return false;
    return ((button || toggle) && controlsLive) || (image && image->raycastTarget);
}

float CanvasScale(const Canvas& canvas, int width, int height) {
    // The smaller ratio keeps the whole reference area on screen: 720 x 1280 on 1080 x 2400 gives
    // min(1.5, 1.875) = 1.5.
    return std::min(static_cast<float>(width) / canvas.referenceWidth,
                    static_cast<float>(height) / canvas.referenceHeight);
}

void LayOutWidgets(const Scene& scene, int width, int height, std::vector<LaidOutWidget>& out) {
    out.clear();
    const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    for (Canvas* canvas : Canvas::All(scene.services())) {
        const SceneObject* root = canvas->sceneObject();
        // The list spans the run's services, so canvases of other scenes are passed over.
        if (!root || root->scene() != &scene || !canvas->isActiveAndEnabled()) continue;
        Visit(*root, PartsOf(*root), screen, CanvasScale(*canvas, width, height), {}, out);
    }
}

const LaidOutWidget* HitTest(const std::vector<LaidOutWidget>& widgets, Vec2 point) {
    for (size_t i = widgets.size(); i-- > 0;)
        if (widgets[i].TakesPresses() && Inside(widgets[i].rect, point)) return &widgets[i];
    return nullptr;
}

std::optional<Rect> WidgetRect(const SceneObject& object, int width, int height) {
    // The chain from the object up to its canvas, then placed from the top down.
    constexpr int kMaxDepth = 64;
    const SceneObject* chain[kMaxDepth];
    int depth = 0;
    const Canvas* canvas = nullptr;
    // Stops at the nearest canvas. The chain holds 64 objects, canvas included; a canvas further
    // up counts as none.
    for (const SceneObject* o = &object; o && depth < kMaxDepth; o = o->parent()) {
        chain[depth++] = o;
        if ((canvas = o->Get<Canvas>())) break;
    }
    if (!canvas) return std::nullopt;
    float scale = CanvasScale(*canvas, width, height);
    Rect rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    // Starts below the canvas at depth - 1, which fills the screen whatever its own RectTransform
    // says, as in LayOutWidgets.
    for (int i = depth - 2; i >= 0; --i)
        if (const RectTransform* rt = chain[i]->Get<RectTransform>()) rect = rt->Place(rect, scale);
    return rect;
}

}  // namespace rf
