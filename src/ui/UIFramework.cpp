#include "ui/UIFramework.h"

#include "core/Trace.h"

namespace rf {

bool UIFramework::IsVisible() const {
    return sceneObject() && sceneObject()->activeSelf();
}

void UIFramework::Show(bool visible) {
    if (!sceneObject()) return;
    sceneObject()->SetActive(visible);
    if (Trace::On()) Trace::Emit("window", {{"name", sceneObject()->name}, {"visible", visible}});
    if (visible) onShowWnd();
}

}  // namespace rf
