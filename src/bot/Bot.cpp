// The bot: plays at full skill. It reads the tower as exactly as the scene allows: in how many
// physics steps a drive from where the ball is meets the next ring, and which segments the
// spin will have brought under the ball by then. It presses when that ring meets the ball with
// ordinary segments, holds while each next ring does, lets go in the frame before a step would
// bring the ball onto a dark one (and at once if the ball is stopped on one), and drives
// through anything while fire mode has time left. It never slips.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ball/FireBallProc.h"
#include "ball/PlayerMover.h"
#include "bot/Players.h"
#include "bot/TowerView.h"
#include "flow/GameController.h"
#include "platform/Input.h"
#include "platform/Scene.h"

namespace rf::bot {

namespace {

// Seconds on a screen before pressing its control.
constexpr float kScreenPause = 0.6f;
// Extra angle kept clear on each side of the ball, degrees: covers a frame of spin, the
// trigger hull and the gaps between segments.
constexpr float kMarginDeg = 5;
// Fire mode must outlast the drive to the next ring by this much to be trusted, seconds.
constexpr float kFireReserve = 0.3f;
// A drive that has not gone kDriveProgress units lower in kBlockedDrive seconds is blocked.
constexpr float kDriveProgress = 0.01f, kBlockedDrive = 0.15f;

class Bot : public Player {
public:
    explicit Bot(Scene& scene) : scene_(scene) {}

    float ScreenPause() override { return kScreenPause; }

    bool Hold(GameController* gc, float now) override {
        PlayerMover* mover = gc->MPlayerMover;
        if (mover->isStopped) return false;  // inside the grace time: let go at once
        bool holding = Input::pressed(scene_.services());
        // A drive that makes no way is blocked (the ball rests on something it touched
        // before the press): let go, and the bounce lifts it off.
        if (holding && mover->isMove) {
            float y = mover->sceneObject()->position().y;
            if (y < driveY_ - kDriveProgress) {
                driveY_ = y;
                driveSince_ = now;
            } else if (now - driveSince_ > kBlockedDrive) {
                return false;
            }
        } else {
            driveY_ = std::numeric_limits<float>::max();
            driveSince_ = now;
        }
        // A press during the glide back to the bounce waits for the glide to end.
        if (!holding && now < mover->m_jumpTime) return false;

        Enemy* ring = NextRing(gc);
        // Only the finish platform is left: the bounce lands on it.
        if (!ring) return false;
        BallShape ball = ShapeOf(mover);
        int steps = StepsToReach(ball, mover->m_velocity, ring);
        // While driving, the decision is due only when the next frame's steps would meet
        // the ring.
        if (holding && steps > StepsPerFrame()) return true;
        float ahead = static_cast<float>(steps) * scene_.fixedDeltaTime();
        FireBallProc* fire = gc->m_fire;
        if (fire && fire->m_fire && fire->m_fireSpeed > 0 &&
            fire->m_fireFill / fire->m_fireSpeed > ahead + kFireReserve)
            return true;
        return ClearanceDeg(ball, ring, ahead) >= kMarginDeg;
    }

private:
    // The most fixed steps one frame runs.
    int StepsPerFrame() const {
        float fixed = scene_.fixedDeltaTime();
        if (!(fixed > 0)) return 1;
        return std::max(1, static_cast<int>(std::ceil(scene_.deltaTime() / fixed - 1e-4f)));
    }

    // Fixed steps a drive going on from here takes to bring the ball onto ring's top (at
    // least 1): the step that ends within touching distance of the segments' tops.
    int StepsToReach(const BallShape& ball, float velocity, Enemy* ring) const {
        float perStep = velocity * scene_.fixedDeltaTime();
        float t = DriveTime(ball, velocity, ring);
        if (!(perStep > 0) || t <= 0) return 1;
        return std::max(1, static_cast<int>(std::ceil(t * velocity / perStep)));
    }

    Scene& scene_;
    float driveY_ = 0;      // lowest height of the current drive
    float driveSince_ = 0;  // game time the drive last made way
};

}  // namespace

std::unique_ptr<Player> MakeBot(Scene& scene) {
    return std::make_unique<Bot>(scene);
}

}  // namespace rf::bot
