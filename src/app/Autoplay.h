// The hook through which the runner starts the autoplay player (--autoplay). The player's
// .cpp registers its start function at start-up:
//
//   static const rf::app::AutoplayRegistration reg(&StartAutoplay);
//
// A build without one has a null hook, and --autoplay then fails with an error.
#pragma once

#include <memory>

#include "platform/Input.h"

namespace rf::app {

// Makes the player for the loaded scene, to play levels levels: an input source the
// application polls every frame. nullptr when it cannot play (the scene lacks what it needs),
// after logging why. Called once, before the first frame.
using AutoplayStart = std::unique_ptr<InputSource> (*)(Scene& scene, int levels);

// The registered start function; nullptr until a player registers.
AutoplayStart& AutoplayHook();

struct AutoplayRegistration {
    explicit AutoplayRegistration(AutoplayStart start) { AutoplayHook() = start; }
};

// Ends the run after the current frame with the given exit status (0: played its levels;
// 1: gave up). For the autoplay player; also stops a run that has a frame limit.
void StopRun(int exitCode);

}  // namespace rf::app
