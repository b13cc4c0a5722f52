#include "ui/UIGameWinView.h"

#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace rf {

RF_COMPONENT(UIGameWinView);

void UIGameWinView::Show(int level) {
    UIFramework::Show(true);
    if (m_txtComplete)
        m_txtComplete->text = "Level <color=#8f4043>" + std::to_string(level) + "</color>\nCOMPLETED!";
}

void UIGameWinView::Fields(FieldVisitor& v) {
    Field(v, "m_txtComplete", m_txtComplete);
    Field(v, "m_instagram", m_instagram);
}

}  // namespace rf
