// The start menu window, shown before the first press of a run.
#pragma once

#include "ui/UIFramework.h"

namespace rf {

class UIStartMenuView : public ComponentOf<UIStartMenuView, UIFramework> {};

}  // namespace rf
