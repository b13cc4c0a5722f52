// Short vibrations where the device has them (a phone's browser: navigator.vibrate); nothing
// where it has none. The game decides when, and asks only while the player allows vibration.
#pragma once

#include <functional>

namespace rf {
class Services;
}

namespace rf::Haptics {

enum class Pulse {
    Smash,  // a ring smashed while a streak charges the fire meter: a short tick
    Fire,   // fire mode starts: a firmer buzz
    Crash,  // the ball dies: the strongest
};

using Backend = std::function<void(Pulse)>;
// The device's vibrator for the run; nullptr (the default) for none.
void Install(Services& run, Backend backend);
void Play(Services& run, Pulse pulse);

}  // namespace rf::Haptics
