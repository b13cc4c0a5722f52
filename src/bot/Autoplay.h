// The autoplay player (--autoplay): an input source that plays the loaded scene's levels as a
// good player would. The program hands StartAutoplay to the application as its bot factory.
#pragma once

#include <functional>
#include <memory>

#include "platform/Input.h"

namespace rf {
class Scene;
}

namespace rf::bot {

// Ends the run after the current frame with an exit status (0: played its levels; 1: gave up).
using StopRequest = std::function<void(int exitCode)>;

// Makes the player for the loaded scene, to play `levels` levels: an input source polled every
// frame. nullptr when it cannot play (the scene lacks what it needs), after logging why.
// Called once, before the first frame.
std::unique_ptr<InputSource> StartAutoplay(Scene& scene, int levels, StopRequest stop);

}  // namespace rf::bot
