#include "ui/UIButtonAction.h"

#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "ui/UIController.h"
#include "ui/UIHandlerHost.h"

namespace rf {

RF_COMPONENT(UIButtonAction);

void UIButtonAction::Run() {
    // The controller is looked up at the press, so it may be replaced without rebinding.
    UIHandlerHost* host =
        m_target ? dynamic_cast<UIHandlerHost*>(m_target.get()) : UIController::Instance();
    if (host) host->RunHandler(m_action, m_arg);
}

void UIButtonAction::Awake() {
    // Through a weak reference: a copy of the widget must not call back into this component.
    Ref<UIButtonAction> self = this;
    if (UIButton* button = GetComponent<UIButton>())
        button->onClick = [self] {
            if (self) self->Run();
        };
    if (UIToggle* toggle = GetComponent<UIToggle>())
        toggle->onValueChanged = [self](bool) {
            if (self) self->Run();
        };
}

void UIButtonAction::Fields(FieldVisitor& v) {
    Field(v, "m_target", m_target);
    Field(v, "m_action", m_action);
    Field(v, "m_arg", m_arg);
}

std::string UIButtonAction::Validate() const {
    if (m_target) {
        auto* host = dynamic_cast<const UIHandlerHost*>(m_target.get());
        if (!host) return "m_target: the component has no button handlers";
        if (!host->HasHandler(m_action))
            return "m_action: \"" + m_action + "\" is not a handler of m_target";
    } else if (!UIController::HasControllerHandler(m_action)) {
        return "m_action: \"" + m_action + "\" is not a UIController button handler";
    }
    if (!sceneObject()->Get<UIButton>() && !sceneObject()->Get<UIToggle>())
        return "needs a UIButton or a UIToggle on its object";
    return {};
}

}  // namespace rf
