// The autoplay players (--autoplay): input sources that play the loaded scene's levels. The
// program hands StartAutoplay to the application as its bot factory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Input.h"

namespace rf {
class Scene;
}

namespace rf::bot {

// Ends the run after the current frame with an exit status (0: played its levels; 1: gave up).
using StopRequest = std::function<void(int exitCode)>;

// What the player is asked to do.
struct PlayerTask {
    int levels = 1;  // levels to win before the run ends
    // Who plays: "bot" (full skill: reads the whole tower, reacts within the frame), "human"
    // (decides on the rings in view, after a reaction delay, and makes mistakes) or "hold"
    // (holds from 0.5 s after each start of a ball until the ball is lost or the level won).
    std::string player = "bot";
    int attempts = 0;  // balls the player may lose before it gives up (exit 1); 0: no limit
};

// The names PlayerTask::player takes, in the order --help lists them.
inline constexpr const char* kPlayerNames[] = {"bot", "human", "hold"};

// Makes the player for the loaded scene: an input source polled every frame. nullptr when it
// cannot play (the scene lacks what it needs, or the task is not one it can do), after logging
// why. Called once, before the first frame.
std::unique_ptr<InputSource> StartAutoplay(Scene& scene, const PlayerTask& task, StopRequest stop);

}  // namespace rf::bot
