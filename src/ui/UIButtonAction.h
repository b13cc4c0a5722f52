// Binds its object's button (a press) or toggle (a change) to a handler named in the content:
// one of the UI controller's ("onClickContinue", "onClickRestart", "onClickNext",
// "onClickPlayMain") or, with m_target, one of a window's ("onClickSettings", "onClickRate").
#pragma once

#include <string>

#include "platform/Scene.h"

namespace rf {

class UIButtonAction : public ComponentOf<UIButtonAction> {
public:
    Ref<Component> m_target;  // the component whose handler runs; none: the UI controller
    std::string m_action;     // the handler's name
    int m_arg = 0;            // for handlers that take a number (the rate prompt's stars)

    // Runs the handler now (what a press of the button does).
    void Run();

    void Awake() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
