// The rate prompt, shown at most once per installation.
#pragma once

#include "ui/UIFramework.h"

namespace rf {

class UIMaskView : public ComponentOf<UIMaskView, UIFramework> {
public:
    // False once the prompt has been shown on this install; else true when forced, or when
    // the stored level has reached the rate threshold.
    bool CanShow(bool force) const;
    // Records that the prompt has been shown.
    void onShowWnd() override;
};

}  // namespace rf
