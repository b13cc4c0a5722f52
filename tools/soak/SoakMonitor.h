// Watches a long autoplay run (the soak tool): checks the trace's rules of play as events come
// (TraceChecker), looks at the scene once a game second for what a leak would pile up
// (objects, sound copies, splats, flung segments, landing puffs, resident memory), and writes
// a report with the figures at the start, at the end and at most, and whether they stayed
// bounded.
#pragma once

#include <ostream>
#include <string>

#include "core/Trace.h"
#include "soak/TraceChecker.h"

namespace rf {
class Scene;
}

namespace rf::soak {

// What the scene holds at one moment, and the process's resident memory.
struct SoakFigures {
    long objects = 0;      // live scene objects
    long soundCopies = 0;  // copies the sound bank made of busy sources
    long splats = 0;       // ink splats
    long debris = 0;       // segments flung from smashed rings, pieces of a shattered ball
    long puffs = 0;        // landing puffs
    long residentKiB = 0;

    static constexpr int kCount = 6;
    static const char* Name(int i);
    long& operator[](int i);
    long operator[](int i) const { return const_cast<SoakFigures&>(*this)[i]; }
};

// Counts what scene holds now.
SoakFigures CountScene(const Scene& scene);
// The process's resident memory in KiB (0 where it cannot be read).
long ResidentKiB();

class SoakMonitor {
public:
    // progress, when given, gets a line every progressEvery won levels.
    explicit SoakMonitor(int levels, std::ostream* progress = nullptr, int progressEvery = 100)
        : levels_(levels), progress_(progress), progressEvery_(progressEvery) {}

    // Starts watching scene: becomes the trace sink, handing every event on to the sink it
    // replaces (the run's trace writer, which hashes the trace of a recorded run). Only one
    // monitor watches at a time.
    void Attach(Scene& scene);
    // The last look at the scene, then gives the trace back to that sink; before the scene
    // goes.
    void Detach();

    // One frame's look, after the player's decision (from an input source polled after the
    // player's).
    void Frame();

    // Writes the report; exitCode is the run's. True when the run passed: every level won,
    // no fault, every figure bounded.
    bool Report(std::ostream& out, int exitCode, double seconds) const;

    const TraceChecker& checker() const { return checker_; }

private:
    static void Sink(const char* ev, const Json& fields);
    std::string At() const;
    void Sample();
    // The figure stayed bounded: its most in the second half of the levels is not much above
    // its most in the first half.
    bool Bounded(int figure) const;

    int levels_;
    std::ostream* progress_;
    int progressEvery_;
    int reportedWins_ = 0;
    Scene* scene_ = nullptr;
    Trace::Sink next_ = nullptr;
    TraceChecker checker_;
    long crashFrame_ = -1;  // frame of a crash whose fail screen is still to be seen
    SoakFigures start_, end_, most_, firstHalf_, secondHalf_;
    bool sampled_ = false;
};

}  // namespace rf::soak
