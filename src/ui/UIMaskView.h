// The rate prompt, shown at most once per installation: a row of stars and a rate button;
// five stars lead to the game's store page.
#pragma once

#include "ui/UIFramework.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIButton;

class UIMaskView : public ComponentOf<UIMaskView, UIFramework>, public UIHandlerHost {
public:
    Ref<SceneObject> m_stars;  // direct children: the star images, first to last
    Ref<SceneObject> m_core;   // the prompt's body
    Ref<UIButton> m_btnRateUs;
    int m_starsRate = 0;  // stars picked; 0 until a star is pressed

    // False once the prompt has been shown on this install; else true when forced, or when
    // the stored level has reached the remote rate threshold.
    bool CanShow(bool force) const;
    // Records that the prompt has been shown.
    void onShowWnd() override;
    // Lights the first num stars and dims the rest.
    void EnableStars(int num);
    // A star pressed: num stars picked; the rate button accepts presses from now on.
    void onClickRate(int num);
    // Closes the prompt; with five stars picked, opens the store page.
    void onClickRateUS();
    void onClickClose() { CloseMe(); }
    void CloseMe() { Hide(); }

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
