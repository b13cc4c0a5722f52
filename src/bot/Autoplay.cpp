// The autoplay player (--autoplay): plays like a good player. It looks ahead at the tower as
// a skilled player does: in how many physics steps a drive from where the ball is meets the
// next ring, and which segments the spin will have brought under the ball by then. It presses
// when that ring meets the ball with ordinary segments, holds while each next ring does, and
// lets go in the frame before a step would bring the ball onto a dark one; it drives through
// anything while fire mode has time left, takes the continue when it is offered, restarts
// otherwise, and goes on to the next level after a win. Now and then it slips, as people do
// (a newcomer's slips until the first lost ball), which costs it the ball.
#include "bot/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "ball/EnemyCollision.h"
#include "ball/FireBallProc.h"
#include "ball/PlayerMover.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameController.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"
#include "tower/RotateComponent.h"
#include "ui/UIController.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"

namespace rf::bot {

namespace {

// Seconds the player looks at a fail or win screen before pressing its button.
constexpr float kScreenPause = 0.6f;
// Extra angle kept clear on each side of the ball, degrees: covers a frame of spin, the
// trigger hull and the gaps between segments.
constexpr float kMarginDeg = 5;
// Fire mode must outlast the drive to the next ring by this much to be trusted, seconds.
constexpr float kFireReserve = 0.3f;
// A slip: a needed release that comes late (later than the grace time on a dark segment,
// 0.1 to 0.12 s, so it loses the ball), or, once per wait for a dark segment to turn away,
// a press made anyway. Like a newcomer, the player slips at every risky decision until a slip
// has first cost it the ball; after that it slips at one risky decision in 250 (a tall level
// asks for a hundred or more of them, so that is about one lost ball in two or three levels).
constexpr float kSlipSettled = 0.004f;
constexpr float kLateMin = 0.2f, kLateMax = 0.4f;
// Distance within which the physics reports two shapes as touching, world units.
constexpr float kTouch = 0.001f;
// A drive that has not gone kDriveProgress units lower in kBlockedDrive seconds is blocked.
constexpr float kDriveProgress = 0.01f, kBlockedDrive = 0.15f;
// Game time without a smash or a finish after which the player gives up, seconds.
constexpr float kStuckSeconds = 90;

class AutoPlayer : public InputSource {
public:
    AutoPlayer(Scene& scene, int levels, unsigned seed, StopRequest stop)
        : scene_(scene), levels_(levels), rng_(seed), stop_(std::move(stop)) {}

    void Poll(Scene&) override { Step(); }

    // One decision, in the input phase of a frame.
    void Step() {
        GameController* gc = GameController::Instance();
        UIController* ui = UIController::Instance();
        if (!gc || !gc->MPlayerMover) return;
        float now = scene_.time();
        Watch(gc, now);
        if (stopped_) return;

        if (ui && ui->MUiGameFailView && ui->MUiGameFailView->IsVisible()) {
            lostBall_ = true;
            Press(false);
            if (OnScreenFor(now, 1) > kScreenPause)
                Input::Click(scene_.services(),
                             ui->MUiGameFailView->IsContinueOffered() ? "Continue" : "Restart");
            return;
        }
        if (ui && ui->MUiGameWinView && ui->MUiGameWinView->IsVisible()) {
            Press(false);
            if (OnScreenFor(now, 2) > kScreenPause) Input::Click(scene_.services(), "Next");
            return;
        }
        screen_ = 0;
        Press(WantHold(gc, now));
    }

private:
    // Counts finished levels and smashes; stops the run when done or stuck.
    void Watch(GameController* gc, float now) {
        if (gc->m_finished && !sawFinish_) {
            sawFinish_ = true;
            lastProgress_ = now;
            if (++finished_ >= levels_) {
                Log::Notice("autoplay: played " + std::to_string(finished_) + " level(s)");
                stop_(0);
                stopped_ = true;
                return;
            }
        }
        if (!gc->m_finished) sawFinish_ = false;
        if (gc->m_numKilled != lastKilled_) {
            lastKilled_ = gc->m_numKilled;
            lastProgress_ = now;
        }
        if (now - lastProgress_ > kStuckSeconds) {
            Log::Error("autoplay: no progress for " + std::to_string(int(kStuckSeconds)) +
                       " s; giving up");
            stop_(1);
            stopped_ = true;
        }
    }

    float OnScreenFor(float now, int screen) {
        if (screen_ != screen) {
            screen_ = screen;
            screenSince_ = now;
        }
        return now - screenSince_;
    }

    void Press(bool down) {
        if (down != Input::pressed(scene_.services())) Input::Touch(scene_.services(), down);
    }

    bool WantHold(GameController* gc, float now) {
        PlayerMover* mover = gc->MPlayerMover;
        if (mover->isKill) return false;
        if (now < lateUntil_) return true;   // a slow reaction, still holding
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
        // Physics steps until a drive from here meets the ring's top, and the spin seen then.
        int steps = StepsToReach(mover, ring);
        // While driving, the decision is due only when the next frame's steps would meet
        // the ring.
        if (holding && steps > StepsPerFrame()) return true;
        float ahead = static_cast<float>(steps) * scene_.fixedDeltaTime();
        FireBallProc* fire = gc->m_fire;
        if (fire && fire->m_fire && fire->m_fireSpeed > 0 &&
            fire->m_fireFill / fire->m_fireSpeed > ahead + kFireReserve)
            return true;
        if (Safe(mover, ring, ahead, kMarginDeg)) {
            waiting_ = false;
            return true;
        }
        // Slips are only possible where they matter: the ball's centre would come down on the
        // dark segment, not merely near it.
        bool danger = !Safe(mover, ring, ahead, -BallHalfAngle(mover));
        if (!danger) return false;
        // Either slip holds on for a while: the player is committed to the drive.
        if ((holding || !waiting_) && Slip()) {
            lateUntil_ = now + std::uniform_real_distribution<float>(kLateMin, kLateMax)(rng_);
            return true;
        }
        waiting_ = !holding;
        return false;
    }

    // One risky decision: true when the player slips.
    bool Slip() {
        return !lostBall_ || std::uniform_real_distribution<float>(0, 1)(rng_) < kSlipSettled;
    }

    // The highest ring still standing: the one the ball meets next.
    static Enemy* NextRing(GameController* gc) {
        SceneObject* core = gc->MLevelController ? gc->MLevelController->m_objCore.get() : nullptr;
        if (!core) return nullptr;
        for (size_t i = 0; i < core->childCount(); ++i) {
            SceneObject* o = core->child(i);
            Enemy* e = o->Get<Enemy>();
            if (e && o->activeInHierarchy() && o->childCount() > 0 && !e->IsDeath()) return e;
        }
        return nullptr;
    }

    // Where the ball is seen and how big it is: its collider's centre and radius.
    static void BallShape(PlayerMover* mover, Vec3& centre, float& radius) {
        SceneObject* ball = mover->sceneObject();
        centre = ball->position();
        radius = 0.15f;
        if (auto* s = ball->Get<SphereCollider>()) {
            centre = ball->TransformPoint(s->center);
            Vec3 k = ball->lossyScale();
            radius = s->radius * std::max({std::fabs(k.x), std::fabs(k.y), std::fabs(k.z)});
        }
    }

    // The most fixed steps one frame runs.
    int StepsPerFrame() const {
        float fixed = scene_.fixedDeltaTime();
        if (!(fixed > 0)) return 1;
        return std::max(1, static_cast<int>(std::ceil(scene_.deltaTime() / fixed - 1e-4f)));
    }

    // Fixed steps a drive going on from here takes to bring the ball onto ring's top (at
    // least 1): the step that ends within touching distance of the segments' tops.
    int StepsToReach(PlayerMover* mover, Enemy* ring) const {
        Vec3 c;
        float r;
        BallShape(mover, c, r);
        float top = ring->sceneObject()->position().y;
        SceneObject* ro = ring->sceneObject();
        for (size_t i = 0; i < ro->childCount(); ++i)
            if (auto* col = ro->child(i)->Get<Collider>()) {
                top = col->bounds().max().y;
                break;
            }
        float perStep = mover->m_velocity * scene_.fixedDeltaTime();
        float gap = c.y - r - top - kTouch;
        if (!(perStep > 0) || gap <= 0) return 1;
        return std::max(1, static_cast<int>(std::ceil(gap / perStep)));
    }

    // Half the angle the ball covers as seen from the tower axis, degrees.
    static float BallHalfAngle(PlayerMover* mover) {
        Vec3 c;
        float r;
        BallShape(mover, c, r);
        float reach = std::sqrt(c.x * c.x + c.z * c.z);
        return reach > r ? std::asin(r / reach) * kRad2Deg : 90.0f;
    }

    // No dark segment of ring lies under the ball, or within marginDeg of it, after ahead
    // seconds of spin.
    bool Safe(PlayerMover* mover, Enemy* ring, float ahead, float marginDeg) const {
        Vec3 c;
        float r;
        BallShape(mover, c, r);
        if (c.x * c.x + c.z * c.z < 1e-8f) return true;
        float ballDeg = BallHalfAngle(mover);
        SceneObject* ro = ring->sceneObject();
        float omega = 0;
        for (SceneObject* p = ro->parent(); p && omega == 0; p = p->parent())
            if (auto* spin = p->Get<RotateComponent>()) omega = spin->m_speed;
        Quat turn = AngleAxis(omega * ahead, Vec3::up());
        size_t n = ro->childCount();
        float halfSeg = 180.0f / static_cast<float>(std::max<size_t>(n, 1));
        Vec3 ballDir = Normalize({c.x, 0, c.z});
        for (size_t i = 0; i < n; ++i) {
            SceneObject* seg = ro->child(i);
            auto* part = seg->Get<EnemyCollision>();
            if (!part || !part->isBoss) continue;
            // A segment stands at its own centre: its direction from the axis is its angle.
            Vec3 d = turn * (seg->position() - ro->position());
            Vec3 segDir = Normalize({d.x, 0, d.z});
            float cosA = std::clamp(Dot(segDir, ballDir), -1.0f, 1.0f);
            float apart = std::acos(cosA) * kRad2Deg;
            if (apart < halfSeg + ballDeg + marginDeg) return false;
        }
        return true;
    }

    Scene& scene_;
    int levels_;
    std::mt19937 rng_;
    StopRequest stop_;
    int finished_ = 0;
    bool sawFinish_ = false;
    bool stopped_ = false;
    int lastKilled_ = -1;
    float lastProgress_ = 0;
    float lateUntil_ = -1;
    bool waiting_ = false;   // waiting for a dark segment to turn away
    bool lostBall_ = false;  // a slip has cost the ball once
    float driveY_ = 0;       // lowest height of the current drive
    float driveSince_ = 0;   // game time the drive last made way
    int screen_ = 0;         // 1 fail, 2 win, 0 playing
    float screenSince_ = 0;
};

}  // namespace

std::unique_ptr<InputSource> StartAutoplay(Scene& scene, int levels, StopRequest stop) {
    GameController* gc = GameController::Instance();
    if (!gc || !gc->MPlayerMover || !gc->MLevelController || !UIController::Instance()) {
        Log::Error(
            "autoplay: the scene has no game controller with a ball, a tower and a UI controller");
        return nullptr;
    }
    if (levels < 1) {
        Log::Error("autoplay: --levels must be 1 or more");
        return nullptr;
    }
    // Its own generator, seeded from the scene's, so the bot's slips do not change the towers
    // that the scene's source draws.
    return std::make_unique<AutoPlayer>(scene, levels, static_cast<unsigned>(scene.random().seed()),
                                        std::move(stop));
}

}  // namespace rf::bot
