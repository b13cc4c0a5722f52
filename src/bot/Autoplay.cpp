// The autoplay runner: hands the finger to the chosen player while a ball is in play, and goes
// through the screens as a player does: takes the continue when it is offered and restarts
// otherwise, closes the rate prompt ("NotNow") before anything else, and goes on to the next
// level after a win. It counts the levels won and the balls lost, and ends the run when the
// task is done, when the player has lost as many balls as it may, or when nothing happens.
#include "bot/Autoplay.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "ball/PlayerMover.h"
#include "bot/Players.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameController.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "ui/UIController.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UIMaskView.h"

namespace rf::bot {

namespace {

// Game time without a smash, a lost ball or a finish after which the player gives up, seconds.
constexpr float kStuckSeconds = 90;

enum class Screen { None, Fail, Win, Rate };

class AutoPlayer : public InputSource {
public:
    AutoPlayer(Scene& scene, PlayerTask task, std::unique_ptr<Player> player, StopRequest stop)
        : scene_(scene),
          task_(std::move(task)),
          player_(std::move(player)),
          stop_(std::move(stop)) {}

    void Poll(Scene&) override { Step(); }

private:
    // One decision, in the input phase of a frame.
    void Step() {
        GameController* gc = GameController::Instance();
        UIController* ui = UIController::Instance();
        if (!gc || !gc->MPlayerMover || stopped_) return;
        float now = scene_.time();
        Watch(gc, now);
        if (stopped_) return;

        Screen shown = Shown(ui);
        if (shown != Screen::None) {
            Press(false);
            if (shown != screen_) {
                screen_ = shown;
                screenSince_ = now;
                pause_ = player_->ScreenPause();
            }
            if (now - screenSince_ <= pause_) return;
            screen_ = Screen::None;  // the next screen, if any, gets a look of its own
            newBall_ = true;
            switch (shown) {
                case Screen::Rate:
                    Input::Click(scene_.services(), "NotNow");
                    newBall_ = false;
                    break;
                case Screen::Win:
                    Input::Click(scene_.services(), "Next");
                    break;
                case Screen::Fail:
                    Input::Click(scene_.services(),
                                 ui->MUiGameFailView->IsContinueOffered() ? "Continue" : "Restart");
                    break;
                case Screen::None:
                    break;
            }
            return;
        }
        screen_ = Screen::None;
        if (newBall_) {
            newBall_ = false;
            player_->NewBall(now);
        }
        Press(!gc->MPlayerMover->isKill && player_->Hold(gc, now));
    }

    // The screen on top: the rate prompt over the win screen over the fail screen.
    static Screen Shown(UIController* ui) {
        if (!ui) return Screen::None;
        if (ui->MUiMaskView && ui->MUiMaskView->IsVisible()) return Screen::Rate;
        if (ui->MUiGameWinView && ui->MUiGameWinView->IsVisible()) return Screen::Win;
        if (ui->MUiGameFailView && ui->MUiGameFailView->IsVisible()) return Screen::Fail;
        return Screen::None;
    }

    // Counts finished levels, lost balls and smashes; stops the run when done or stuck.
    void Watch(GameController* gc, float now) {
        if (gc->m_finished && !sawFinish_) {
            sawFinish_ = true;
            lastProgress_ = now;
            if (++finished_ >= task_.levels) {
                Log::Notice("autoplay: played " + std::to_string(finished_) + " level(s)");
                Stop(0);
                return;
            }
        }
        if (!gc->m_finished) sawFinish_ = false;
        bool dead = gc->MPlayerMover->isKill;
        if (dead && !sawDeath_) {
            lastProgress_ = now;
            if (++lost_ == task_.attempts) {
                Log::Notice("autoplay: lost " + std::to_string(lost_) + " ball(s); giving up");
                Stop(1);
                return;
            }
        }
        sawDeath_ = dead;
        if (gc->m_numKilled != lastKilled_) {
            lastKilled_ = gc->m_numKilled;
            lastProgress_ = now;
        }
        if (now - lastProgress_ > kStuckSeconds) {
            Log::Error("autoplay: no progress for " + std::to_string(int(kStuckSeconds)) +
                       " s; giving up");
            Stop(1);
        }
    }

    void Stop(int code) {
        stop_(code);
        stopped_ = true;
    }

    void Press(bool down) {
        Services& run = scene_.services();
        if (down != Input::pressed(run)) Input::Touch(run, down);
    }

    Scene& scene_;
    PlayerTask task_;
    std::unique_ptr<Player> player_;
    StopRequest stop_;
    int finished_ = 0;
    int lost_ = 0;
    bool sawFinish_ = false;
    bool sawDeath_ = false;
    bool stopped_ = false;
    bool newBall_ = true;  // the next frame of play starts a ball
    int lastKilled_ = -1;
    float lastProgress_ = 0;
    Screen screen_ = Screen::None;
    float screenSince_ = 0;
    float pause_ = 0;
};

}  // namespace

std::unique_ptr<InputSource> StartAutoplay(Scene& scene, const PlayerTask& task, StopRequest stop) {
    GameController* gc = GameController::Instance();
    if (!gc || !gc->MPlayerMover || !gc->MLevelController || !UIController::Instance()) {
        Log::Error(
            "autoplay: the scene has no game controller with a ball, a tower and a UI controller");
        return nullptr;
    }
    if (task.levels < 1) {
        Log::Error("autoplay: --levels must be 1 or more");
        return nullptr;
    }
    // The player's own generator, seeded from the scene's (reading the seed draws nothing),
    // so the player's choices do not change the towers that the scene's source draws.
    auto seed = static_cast<unsigned>(scene.random().seed());
    std::unique_ptr<Player> player;
    if (task.player == "bot")
        player = MakeBot(scene);
    else if (task.player == "human")
        player = MakeHuman(scene, seed);
    else if (task.player == "hold")
        player = MakeHold();
    if (!player) {
        std::string names;
        for (const char* n : kPlayerNames) names += std::string(names.empty() ? "" : ", ") + n;
        Log::Error("autoplay: no player named '" + task.player + "' (" + names + ")");
        return nullptr;
    }
    return std::make_unique<AutoPlayer>(scene, task, std::move(player), std::move(stop));
}

}  // namespace rf::bot
