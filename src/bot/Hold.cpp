// The hold-through player: puts the finger down 0.5 s after a ball comes into play and keeps
// it there until the ball is lost or the level won. The report's measure of a tower that can be
// won without looking at it.
#include "bot/Players.h"

namespace rf::bot {

namespace {

constexpr float kFirstPress = 0.5f;   // seconds after the ball comes into play
constexpr float kScreenPause = 0.6f;  // seconds on a screen before pressing its control

class HoldThrough : public Player {
public:
    void NewBall(float now) override { pressAt_ = now + kFirstPress; }
    bool Hold(GameController*, float now) override { return now >= pressAt_; }
    float ScreenPause() override { return kScreenPause; }

private:
    float pressAt_ = 0;
};

}  // namespace

std::unique_ptr<Player> MakeHold() {
    return std::make_unique<HoldThrough>();
}

}  // namespace rf::bot
