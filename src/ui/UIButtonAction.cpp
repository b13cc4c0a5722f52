#include "ui/UIButtonAction.h"

#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "ui/UIController.h"

namespace rf {

RF_COMPONENT(UIButtonAction);

void UIButtonAction::Awake() {
    UIButton* button = GetComponent<UIButton>();
    if (!button) return;
    std::string action = m_action;
    // Looked up at the press, so the controller may be replaced without rebinding.
    button->onClick = [action] {
        if (UIController* ui = UIController::Instance()) ui->RunHandler(action);
    };
}

void UIButtonAction::Fields(FieldVisitor& v) { Field(v, "m_action", m_action); }

std::string UIButtonAction::Validate() const {
    if (!UIController::HasHandler(m_action))
        return "m_action: \"" + m_action + "\" is not a UIController button handler";
    if (!sceneObject()->Get<UIButton>()) return "needs a UIButton on its object";
    return {};
}

}  // namespace rf
