// Base of the full-screen windows: a window is shown by activating its scene object.
#pragma once

#include "platform/Scene.h"

namespace rf {

class UIFramework : public Component {
public:
    // The window object's own active flag.
    bool IsVisible() const;
    // Activates (true) or deactivates the window and emits the trace event "window" {name,
    // visible}; showing it also runs onShowWnd.
    void Show(bool visible);
    void Hide() { Show(false); }
    // Runs each time the window is shown.
    virtual void onShowWnd() {}
};

}  // namespace rf
