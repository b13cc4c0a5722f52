#include "ui/UIStartMenuView.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(UIStartMenuView);

}  // namespace rf
