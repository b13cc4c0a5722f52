// Widget components of the screen UI: images, text labels, buttons and toggles. The
// renderer draws them; handlers are bound by code when the scene is set up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Render.h"
#include "platform/Scene.h"

namespace rf {

class UIImage : public ComponentOf<UIImage> {
public:
    ColorRGBA color = ColorRGBA::white();
    // Share of the image drawn, 0 (nothing) to 1 (all); used by bars and round meters.
    float fillAmount = 1;
    std::shared_ptr<Sprite> sprite;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

class UIText : public ComponentOf<UIText> {
public:
    std::string text;
    ColorRGBA color = ColorRGBA::white();
    void Fields(FieldVisitor& v) override;
};

class UIButton : public ComponentOf<UIButton> {
public:
    // A button that is not interactable ignores presses.
    bool interactable = true;
    std::function<void()> onClick;
    // A press of the button: runs onClick when interactable and a handler is bound.
    void Click();
    void Fields(FieldVisitor& v) override;
};

class UIToggle : public ComponentOf<UIToggle> {
public:
    bool isOn = true;
    std::function<void(bool)> onValueChanged;
    // Sets isOn; the handler runs only when the value actually changes.
    void SetIsOn(bool on);
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
