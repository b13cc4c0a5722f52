#include "ui/UIMaskView.h"

#include "platform/Prefs.h"
#include "platform/Registry.h"
#include "state/GlobalDataCenter.h"

namespace rf {

RF_COMPONENT(UIMaskView);

namespace {
constexpr const char* kShownKey = "rateus_is_showed";
// Level from which the prompt may follow a finished level, until a remote value is read.
constexpr int kRateLevel = 99;
}  // namespace

bool UIMaskView::CanShow(bool force) const {
    if (GlobalDataCenter::Instance()->HasParam(kShownKey)) return false;
    if (force) return true;
    return GlobalDataCenter::Instance()->level() >= kRateLevel;
}

void UIMaskView::onShowWnd() { GlobalDataCenter::Instance()->SetParam(kShownKey, 1); }

}  // namespace rf
