/*
 * Replays a stream of game events against a small model of the current run and records a fault
 * wherever the two disagree. Event first settles sounds still waiting for their partner event,
 * then updates the model by event name, handing sounds and smashes to Sound and Smash. Events must
 * arrive in the order they happened, since the checks compare each one with state left by earlier
 * ones. A fault never stops the checking: state moves on regardless, so later events are still
 * judged.
 */
#include "soak/TraceChecker.h"

namespace rf::soak {

namespace {
constexpr int kContinueAfter = 10;  // a continue is offered after more smashes than this
}  // namespace

void TraceChecker::Check(bool ok, const std::string& what, const std::string& at) {
    if (!ok) Fault(what, at);
}

void TraceChecker::Fault(const std::string& what, const std::string& at) {
    ++faults_;
    // Only the stored texts are capped, at kKeep; faults_ goes on counting past it.
    if (first_.size() < kKeep) first_.push_back(at + ": " + what);
}

void TraceChecker::Event(const std::string& ev, const Json& f, const std::string& at) {
    // The score is stored right after the brick sound, before the smash is traced.
    bool aside = ev == "pref" || ev == "log";
    bool partOfSmash = aside || ev == "smash" || (ev == "sound" && f.value("name", "") == "brick");
    // Runs before the dispatch below, so it sees only sounds from earlier events. Clearing the
    // count reports a stray sound once instead of again on each later event. A second "brick" gets
    // past here and is caught in Sound.
    if (brickSounds_ > 0 && !partOfSmash) {
        Fault("a \"brick\" sound without a smash", at);
        brickSounds_ = 0;
    }
    // The crash sound comes just before the crash.
    if (gameOverSound_ && !aside && ev != "crash") {
        Fault("\"game_over\" without a crash", at);
        gameOverSound_ = false;
    }
    if (ev == "restart") {
        // A run that did not reach the finish is played again on the same level.
        if (!finished_) nextLevel_ = level_;
        // Must follow the test of finished_ above, which decides whether the level repeats. The
        // ball state, fire mode and score carry over into the new run.
        crashed_ = finished_ = continued_ = false;
        firstOfRun_ = true;
        killed_ = 0;
        winSounds_ = 0;
    } else if (ev == "build") {
        int level = f.value("level", 0);
        // Zero accepts any level: before the first finish or restart, and for a further build once
        // the due one has used up the expectation.
        if (nextLevel_ > 0)
            Check(level == nextLevel_,
                  "built level " + std::to_string(level) + " where level " +
                      std::to_string(nextLevel_) + " was due",
                  at);
        level_ = level;
        nextLevel_ = 0;
    } else if (ev == "continue") {
        Check(crashed_, "a continue without a crash", at);
        Check(!continued_, "a second continue in one run", at);
        crashed_ = false;
        continued_ = true;
        ++continues_;
    } else if (ev == "ball") {
        ball_ = f.value("state", "");
    } else if (ev == "fire") {
        fire_ = f.value("state", "") == "fire";
    } else if (ev == "super") {
        Check(!(finished_ && f.value("on", false)), "fire mode lit after the finish", at);
    } else if (ev == "sound") {
        Sound(f.value("name", ""), at);
    } else if (ev == "smash") {
        Smash(f, at);
    } else if (ev == "crash") {
        ++crashes_;
        Check(!crashed_, "a second crash before a continue or restart", at);
        Check(!finished_, "a crash after the finish", at);
        bool canContinue = f.value("canContinue", false);
        // With 10 smashes the offer must be refused, with 11 made, and in a run already continued
        // always refused.
        Check(canContinue == (!continued_ && killed_ > kContinueAfter),
              std::string("a continue ") + (canContinue ? "offered" : "refused") + " after " +
                  std::to_string(killed_) + " smashes" + (continued_ ? " in a continued run" : ""),
              at);
        if (scoreKnown_)
            Check(f.value("score", -1L) == score_,
                  "the crash reports score " + std::to_string(f.value("score", -1L)) +
                      " after a run of " + std::to_string(score_),
                  at);
        Check(gameOverSound_, "a crash without \"game_over\"", at);
        gameOverSound_ = false;
        // The next smash is measured from zero even after a continue, while killed_ keeps counting
        // until a restart.
        score_ = 0;
        scoreKnown_ = true;
        crashed_ = true;
    } else if (ev == "finish") {
        ++wins_;
        Check(!finished_, "a second finish in one run", at);
        Check(!crashed_, "a finish after a crash", at);
        Check(f.value("level", 0) == level_,
              "the finish of level " + std::to_string(f.value("level", 0)) + " while level " +
                  std::to_string(level_) + " is built",
              at);
        finished_ = true;
        nextLevel_ = level_ + 1;
    }
}

void TraceChecker::Sound(const std::string& name, const std::string& at) {
    if (name == "brick") {
        Check(brickSounds_ == 0, "a \"brick\" sound without a smash", at);
        ++brickSounds_;
    } else if (name == "game_compl") {
        // The count rises only once finished_ holds, so a sound before the finish faults without
        // using up the one allowed.
        Check(finished_ && ++winSounds_ == 1, "\"game_compl\" played again or without a finish",
              at);
    } else if (name == "fire_start" || name == "fire_loop") {
        Check(!finished_, "\"" + name + "\" played after the finish", at);
    } else if (name == "game_over") {
        gameOverSound_ = true;
    }
}

void TraceChecker::Smash(const Json& f, const std::string& at) {
    ++smashes_;
    Check(brickSounds_ == 1, "a smash without its \"brick\" sound", at);
    brickSounds_ = 0;
    Check(ball_ == "driving",
          "a smash by a ball that is " + (ball_.empty() ? std::string("not yet placed") : ball_),
          at);
    Check(!crashed_, "a smash after a crash", at);
    Check(!finished_, "a smash after the finish", at);
    int killed = f.value("killed", -1);
    Check(killed == killed_ + 1,
          "smash count " + std::to_string(killed) + " after " + std::to_string(killed_), at);
    // Taking the reported count even when wrong keeps one slip to one fault: after 4, a 6 faults,
    // but a following 7 passes.
    killed_ = killed;
    Check(f.value("fire", false) == fire_, "the smash misreports fire mode", at);
    long score = f.value("score", -1L);
    // Until a first smash or crash gives a base score, there is nothing to measure the step from.
    // Afterwards a rise from 7 must reach 8, or 9 in fire mode.
    if (scoreKnown_) {
        long step = score - score_;
        Check(step == (fire_ ? 2 : 1),
              "the score rose by " + std::to_string(step) + (fire_ ? " in" : " outside") +
                  " fire mode",
              at);
    }
    score_ = score;
    scoreKnown_ = true;
    float pitch = f.value("pitch", 0.0f);
    Check(pitch >= 1.0f - 1e-6f, "a smash pitch under 1", at);
    if (firstOfRun_)
        Check(pitch > 1.0f - 1e-6f && pitch < 1.0f + 1e-6f, "a run's first smash not at pitch 1",
              at);
    // A continue does not set this again, so the first smash after one need only keep its pitch
    // from falling below 1.
    firstOfRun_ = false;
}

}  // namespace rf::soak
