#include "ui/UIFramework.h"

namespace rf {

bool UIFramework::IsVisible() const { return sceneObject() && sceneObject()->activeSelf(); }

void UIFramework::Show(bool visible) {
    if (!sceneObject()) return;
    sceneObject()->SetActive(visible);
    if (visible) onShowWnd();
}

}  // namespace rf
