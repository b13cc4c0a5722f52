// The win screen, naming the completed level.
#pragma once

#include "ui/UIFramework.h"

namespace rf {

class UIText;

class UIGameWinView : public ComponentOf<UIGameWinView, UIFramework> {
public:
    Ref<UIText> m_txtComplete;
    Ref<SceneObject> m_instagram;

    void Show(int level);
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
