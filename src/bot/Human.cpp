// The human-like player: plays on what is on screen, and its hand is slower than its eye.
//
// It looks only at the rings in the camera's view and judges where their dark segments will
// be when the ball gets there, each ring with an error of its own. Every decision (press, let
// go) is carried out after a reaction delay drawn for that decision (about 0.2 s, spread
// log-normally), and it knows its delay only on average. So it:
//  - presses when it judges the next ring will meet the ball with ordinary segments, aiming
//    for the middle of the opening, and for less as it loses patience;
//  - when the first dark segment on the way down is too close to react to, makes the press a
//    short tap that lets go about when the ball reaches the ring above it;
//  - otherwise decides to let go when the ball is its usual delay and a little more away from
//    that segment, now and then holding on too long, the more so the longer the drive;
//  - if the ball stops on a dark segment all the same, lets go only after a reaction delay,
//    which is mostly too late for the grace time;
//  - drives on through dark rings while fire mode looks long enough to last.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>

#include "ball/FireBallProc.h"
#include "ball/PlayerMover.h"
#include "bot/Players.h"
#include "bot/TowerView.h"
#include "flow/GameController.h"
#include "platform/Scene.h"
#include "tower/Enemy.h"

namespace rf::bot {

namespace {

// Reaction delay, seconds: log-normal with this median and spread, kept within the bounds.
constexpr float kDelayMedian = 0.2f, kDelaySpread = 0.3f;
constexpr float kDelayMin = 0.1f, kDelayMax = 0.6f;
// Seconds spent looking at a new ball before the first decision.
constexpr float kLook = 0.4f;
// How much earlier than its usual delay it decides to let go before a dark segment, seconds.
constexpr float kLead = 0.12f;
// A tap: the shortest press it makes, seconds, and the spread of its length.
constexpr float kTap = 0.09f, kTapSpread = 0.02f;
// Pressing: it aims for the middle of the opening coming under the ball. It presses once the
// clearance it judges reaches kAim of the best the opening will give within kAimAhead seconds
// (or kComfortDeg, which is enough), and never below kMinMarginDeg; after kPatience seconds of
// waiting for the same ring it settles for half as much.
constexpr float kAim = 0.65f, kAimAhead = 1.2f, kAimStep = 0.05f;
constexpr float kComfortDeg = 20, kMinMarginDeg = 3, kPatience = 2.5f;
// Clearance below which a ring on the way down counts as a dark one, degrees.
constexpr float kDriveMarginDeg = 2;
// Error in judging where a ring's dark segments will be, degrees (standard deviation).
constexpr float kJudgeDeg = 4;
// Chance that a decision to let go comes late by a further kLongHoldMin to kLongHoldMax
// seconds: kLongHoldChance, and up to kCarriedAway more the longer the drive has gone on (it
// gets carried away), reaching it after kCarriedAwayAfter seconds.
constexpr float kLongHoldChance = 0.02f, kCarriedAway = 0.2f, kCarriedAwayAfter = 1.0f;
constexpr float kLongHoldMin = 0.1f, kLongHoldMax = 0.3f;
// Fire mode must look to last this much longer than the drive to a dark ring, seconds.
constexpr float kFireReserve = 0.4f;
// Seconds on a screen (reading it) before the reaction that presses its control.
constexpr float kRead = 0.8f;
// Rings it keeps track of below the ball (the camera shows fewer).
constexpr size_t kRingsLooked = 40;
// The bounce it sees: height 1.1 * |sin(6 t)| above the bottom.
constexpr float kBounceHeight = 1.1f, kBounceRate = 6;

class Human : public Player {
public:
    Human(Scene& scene, unsigned seed) : scene_(scene), rng_(seed) {}

    void NewBall(float now) override {
        finger_ = false;
        pending_.reset();
        tap_.reset();
        judged_.clear();
        lookUntil_ = now + kLook;
        waitRing_ = nullptr;
        sawStop_ = false;
    }

    float ScreenPause() override { return kRead + Delay(); }

    bool Hold(GameController* gc, float now) override {
        if (pending_ && now >= pending_->at) {
            finger_ = pending_->press;
            pending_.reset();
            if (finger_) pressedAt_ = now;
            if (finger_ && tap_) pending_ = Action{false, now + *tap_};
            tap_.reset();
        }
        PlayerMover* mover = gc->MPlayerMover;
        // Stopped on a dark segment: a reaction to the stop, unless it is letting go sooner.
        if (!mover->isStopped) {
            sawStop_ = false;
        } else if (finger_ && !sawStop_) {
            sawStop_ = true;
            float at = now + Delay();
            if (!pending_ || pending_->press || pending_->at > at) pending_ = Action{false, at};
        }
        if (pending_ || now < lookUntil_) return finger_;
        if (finger_)
            Driving(gc, now);
        else
            Bouncing(gc, now);
        return finger_;
    }

private:
    struct Action {
        bool press;
        float at;  // game time it is carried out
    };

    // Bouncing: presses when the next ring will meet the ball well clear of its dark segments.
    void Bouncing(GameController* gc, float now) {
        PlayerMover* mover = gc->MPlayerMover;
        if (now < mover->m_jumpTime) return;  // it waits to see the ball bounce again
        std::vector<Enemy*> rings = Visible(gc, mover);
        if (rings.empty()) return;  // only the finish is left: the bounce lands on it
        if (rings[0] != waitRing_) {
            waitRing_ = rings[0];
            waitSince_ = now;
        }
        float pressAt = now + kDelayMedian;
        BallShape ball = BallAt(mover, pressAt);
        float v = mover->m_velocity;
        float ahead = kDelayMedian + DriveTime(ball, v, rings[0]);
        float clear = Judged(ball, rings[0], ahead);
        if (clear < kMinMarginDeg) return;
        float best = clear;
        for (float s = kAimStep; s <= kAimAhead && best < kComfortDeg; s += kAimStep)
            best = std::max(best, Judged(ball, rings[0], ahead + s));
        float aim = std::min(kComfortDeg, kAim * best);
        if (now - waitSince_ > kPatience) aim *= 0.5f;
        if (clear < std::max(aim, kMinMarginDeg)) return;

        pending_ = Action{true, now + Delay()};
        // The first dark ring on the way down: too close to react to, the press is a tap.
        for (size_t k = 1; k < rings.size(); ++k) {
            float t = DriveTime(ball, v, rings[k]);
            if (!Dark(gc, ball, rings[k], kDelayMedian + t, t)) continue;
            if (t - kLead < kDelayMedian) {
                // Lets go about when the ball reaches the ring above the dark one.
                float t1 = DriveTime(ball, v, rings[k - 1]);
                tap_ = std::max(kTap, t1 + 0.5f * (t - t1)) +
                       std::normal_distribution<float>(0, kTapSpread)(rng_);
            }
            break;
        }
    }

    // Driving: decides to let go when the first dark ring on the way down is its usual delay
    // (and a lead) away.
    void Driving(GameController* gc, float now) {
        PlayerMover* mover = gc->MPlayerMover;
        if (!mover->isMove) return;
        std::vector<Enemy*> rings = Visible(gc, mover);
        BallShape ball = ShapeOf(mover);
        float v = mover->m_velocity;
        for (Enemy* ring : rings) {
            float t = DriveTime(ball, v, ring);
            if (t > kDelayMedian + kLead) break;
            if (!Dark(gc, ball, ring, t, t)) continue;
            float carried = std::min(1.0f, (now - pressedAt_) / kCarriedAwayAfter);
            float late =
                Chance(kLongHoldChance + kCarriedAway * carried)
                    ? std::uniform_real_distribution<float>(kLongHoldMin, kLongHoldMax)(rng_)
                    : 0;
            pending_ = Action{false, now + Delay() + late};
            return;
        }
    }

    // Whether the ball would come down on a dark segment of ring, ahead seconds from now, as
    // the player judges it; fire mode that looks to last past the drive of drive seconds
    // covers it.
    bool Dark(GameController* gc, const BallShape& ball, Enemy* ring, float ahead, float drive) {
        FireBallProc* fire = gc->m_fire;
        if (fire && fire->m_fire && fire->m_fireSpeed > 0 &&
            fire->m_fireFill / fire->m_fireSpeed > drive + kFireReserve)
            return false;
        return Judged(ball, ring, ahead) < kDriveMarginDeg;
    }

    // The clearance as the player judges it: the true one plus the ring's own error, drawn the
    // first time the player looks at that ring in this ball's play.
    float Judged(const BallShape& ball, Enemy* ring, float ahead) {
        float clear = ClearanceDeg(ball, ring, ahead);
        if (clear >= kNoDark) return clear;
        auto [it, fresh] = judged_.try_emplace(ring, 0.0f);
        if (fresh) it->second = std::normal_distribution<float>(0, kJudgeDeg)(rng_);
        return clear + it->second;
    }

    // The standing rings in the camera's view, from the top down.
    std::vector<Enemy*> Visible(GameController* gc, PlayerMover* mover) {
        std::vector<Enemy*> rings = StandingRings(gc, kRingsLooked);
        BallShape ball = ShapeOf(mover);
        size_t n = 0;
        while (n < rings.size() && InView(gc, ball, rings[n])) ++n;
        rings.resize(n);
        return rings;
    }

    // The ball as it will be at game time t if it keeps bouncing.
    BallShape BallAt(PlayerMover* mover, float t) const {
        BallShape b = ShapeOf(mover);
        auto height = [&](float at) {
            float bottom = mover->CurAtkPos.y - mover->m_stepSize;
            float phase = at - mover->m_jumpTime;
            return phase < 0 ? bottom
                             : bottom + kBounceHeight * std::fabs(std::sin(kBounceRate * phase));
        };
        b.centre.y += height(t) - height(scene_.time());
        return b;
    }

    float Delay() {
        std::lognormal_distribution<float> d(std::log(kDelayMedian), kDelaySpread);
        return std::clamp(d(rng_), kDelayMin, kDelayMax);
    }

    bool Chance(float p) { return std::uniform_real_distribution<float>(0, 1)(rng_) < p; }

    Scene& scene_;
    std::mt19937 rng_;
    bool finger_ = false;
    std::optional<Action> pending_;   // decided, not yet carried out
    std::optional<float> tap_;        // length of the press about to be made, when a tap
    std::map<Enemy*, float> judged_;  // each ring's judging error, degrees
    float lookUntil_ = 0;
    Enemy* waitRing_ = nullptr;  // the ring it waits to press onto
    float waitSince_ = 0;
    float pressedAt_ = 0;   // game time the finger last went down
    bool sawStop_ = false;  // has reacted to the present stop
};

}  // namespace

std::unique_ptr<Player> MakeHuman(Scene& scene, unsigned seed) {
    return std::make_unique<Human>(scene, seed);
}

}  // namespace rf::bot
