// The ways of playing a ball that the autoplay runner (Autoplay.cpp) can hand the finger to.
// The runner looks after the screens and the count of levels; a player decides, frame by
// frame while a ball is in play, whether the finger is down. Each player draws from its own
// generator, seeded by the runner, never from the game's shared random source, so its choices
// never change the towers.
#pragma once

#include <memory>

namespace rf {
class GameController;
class Scene;
}  // namespace rf

namespace rf::bot {

class Player {
public:
    virtual ~Player() = default;
    // A ball comes into play (a level's start, a restart or a continue) at game time now.
    virtual void NewBall(float now) { (void)now; }
    // Whether the finger is down after this frame's input phase, while the ball is in play.
    virtual bool Hold(GameController* gc, float now) = 0;
    // Seconds spent on a shown screen (fail, win, rate prompt) before pressing its control.
    virtual float ScreenPause() = 0;
};

std::unique_ptr<Player> MakeBot(Scene& scene);
std::unique_ptr<Player> MakeHuman(Scene& scene, unsigned seed);
std::unique_ptr<Player> MakeHold();

}  // namespace rf::bot
