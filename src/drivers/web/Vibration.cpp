#include "drivers/web/Vibration.h"

#include <emscripten.h>

namespace rf::web {

namespace {

// pattern: milliseconds on, off, on... as navigator.vibrate takes them.
// clang-format off
EM_JS(void, rf_vibrate, (int on1, int off, int on2), {
    try {
        if (typeof navigator == 'undefined' || !navigator.vibrate) return;
        // Before the player's first tap the browser refuses, with a console error each time
        // (the bot plays without one).
        if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
        navigator.vibrate(on2 > 0 ? [on1, off, on2] : on1);
    } catch (e) {
        // A browser that refuses (no gesture yet, a policy) simply does not vibrate.
    }
});
// clang-format on

}  // namespace

void Vibrate(Haptics::Pulse pulse) {
    switch (pulse) {
        case Haptics::Pulse::Smash:
            rf_vibrate(12, 0, 0);
            break;
        case Haptics::Pulse::Fire:
            rf_vibrate(40, 40, 60);
            break;
        case Haptics::Pulse::Crash:
            rf_vibrate(120, 60, 180);
            break;
    }
}

}  // namespace rf::web
