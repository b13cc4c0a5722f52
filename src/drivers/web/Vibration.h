// The phone's vibrator through navigator.vibrate, as the Haptics backend; nothing where the
// browser has none.
#pragma once

#include "platform/Haptics.h"

namespace rf::web {

void Vibrate(Haptics::Pulse pulse);

}  // namespace rf::web
