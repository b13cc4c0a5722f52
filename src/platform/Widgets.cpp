#include "platform/Widgets.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(UIImage);
RF_COMPONENT(UIText);
RF_COMPONENT(UIButton);
RF_COMPONENT(UIToggle);

void UIImage::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "fillAmount", fillAmount);
    Field(v, "sprite", sprite);
}

std::string UIImage::Validate() const {
    if (!(fillAmount >= 0 && fillAmount <= 1)) return "fillAmount must lie in 0..1";
    return {};
}

void UIText::Fields(FieldVisitor& v) {
    Field(v, "text", text);
    Field(v, "color", color);
}

void UIButton::Click() {
    if (interactable && onClick) onClick();
}

void UIButton::Fields(FieldVisitor& v) { Field(v, "interactable", interactable); }

void UIToggle::SetIsOn(bool on) {
    if (isOn == on) return;
    isOn = on;
    if (onValueChanged) onValueChanged(on);
}

void UIToggle::Fields(FieldVisitor& v) { Field(v, "isOn", isOn); }

}  // namespace rf
