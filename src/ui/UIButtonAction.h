// Binds its object's button to a UIController handler named in the content
// ("onClickContinue", "onClickRestart", "onClickNext", "onClickPlayMain").
#pragma once

#include <string>

#include "platform/Scene.h"

namespace rf {

class UIButtonAction : public ComponentOf<UIButtonAction> {
public:
    std::string m_action;  // the handler's name

    void Awake() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
