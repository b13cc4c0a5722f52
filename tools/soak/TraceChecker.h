// Checks the rules of play over a stream of trace events, as a long run (the soak tool) gives
// them: every "brick" sound comes with its smash, smashes come only from the driving ball and
// score 1 (2 in fire mode), a crash is answered by a continue or a restart, a win sounds once
// and leaves fire mode out, and the level goes up by one after each win.
#pragma once

#include <string>
#include <vector>

#include "core/Json.h"

namespace rf::soak {

class TraceChecker {
public:
    // One event; at is where it happened, for the report ("frame 120, t 2.40").
    void Event(const std::string& ev, const Json& fields, const std::string& at);
    // A fault found outside the trace (the soak monitor's look at the scene).
    void Fault(const std::string& what, const std::string& at);

    long faults() const { return faults_; }
    // The first faults found, with where (at most kKeep of them).
    const std::vector<std::string>& firstFaults() const { return first_; }
    int wins() const { return wins_; }
    int crashes() const { return crashes_; }
    long smashes() const { return smashes_; }
    int continues() const { return continues_; }
    // The highest level built so far (0 before the first).
    int level() const { return level_; }

    static constexpr size_t kKeep = 20;

private:
    void Check(bool ok, const std::string& what, const std::string& at);
    void Smash(const Json& f, const std::string& at);
    void Sound(const std::string& name, const std::string& at);

    long faults_ = 0;
    std::vector<std::string> first_;
    int wins_ = 0, crashes_ = 0, continues_ = 0;
    long smashes_ = 0;

    // The run (from one restart to the next) and the ball.
    std::string ball_;        // last "ball" state
    bool fire_ = false;       // the meter is in fire mode
    bool crashed_ = false;    // a crash not yet answered by a continue or restart
    bool finished_ = false;   // this run has reached the finish
    bool continued_ = false;  // this run has used its continue
    bool firstOfRun_ = true;
    int killed_ = 0;
    long score_ = 0;
    bool scoreKnown_ = false;     // a fresh run of the program starts with a stored score
    int brickSounds_ = 0;         // "brick" sounds waiting for their smash
    int winSounds_ = 0;           // "game_compl" sounds since the finish
    bool gameOverSound_ = false;  // "game_over" played, its crash still to come
    int level_ = 0;               // level of the last build
    int nextLevel_ = 0;           // the level the next build must have; 0: any
};

}  // namespace rf::soak
