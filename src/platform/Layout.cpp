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
};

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
    }
    return p;
}

void Visit(const SceneObject& o, const Parts& parts, const Rect& rect, float scale,
           std::vector<LaidOutWidget>& out) {
    if (parts.image || parts.text || parts.button || parts.toggle)
        out.push_back({const_cast<SceneObject*>(&o), rect, scale, parts.image, parts.text,
                       parts.button, parts.toggle});
    for (size_t i = 0, n = o.childCount(); i < n; ++i) {
        const SceneObject& child = *o.child(i);
        if (!child.activeSelf() || child.IsDestroyed()) continue;
        Parts cp = PartsOf(child);
        if (cp.canvas) continue;  // a canvas is a root of its own
        Visit(child, cp, cp.rect ? cp.rect->Place(rect, scale) : rect, scale, out);
    }
}

bool Inside(const Rect& r, Vec2 p) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace

bool LaidOutWidget::TakesPresses() const {
    return button || toggle || (image && image->raycastTarget);
}

float CanvasScale(const Canvas& canvas, int width, int height) {
    return std::min(static_cast<float>(width) / canvas.referenceWidth,
                    static_cast<float>(height) / canvas.referenceHeight);
}

void LayOutWidgets(const Scene& scene, int width, int height, std::vector<LaidOutWidget>& out) {
    out.clear();
    const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    for (Canvas* canvas : Canvas::All(scene.services())) {
        const SceneObject* root = canvas->sceneObject();
        if (!root || root->scene() != &scene || !canvas->isActiveAndEnabled()) continue;
        Visit(*root, PartsOf(*root), screen, CanvasScale(*canvas, width, height), out);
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
    for (const SceneObject* o = &object; o && depth < kMaxDepth; o = o->parent()) {
        chain[depth++] = o;
        if ((canvas = o->Get<Canvas>())) break;
    }
    if (!canvas) return std::nullopt;
    float scale = CanvasScale(*canvas, width, height);
    Rect rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    for (int i = depth - 2; i >= 0; --i)
        if (const RectTransform* rt = chain[i]->Get<RectTransform>()) rect = rt->Place(rect, scale);
    return rect;
}

}  // namespace rf
