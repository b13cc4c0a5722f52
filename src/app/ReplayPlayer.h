// Plays a replay's inputs back into its run (--replay), each where it was recorded: in its
// frame's input phase (as the run's first input source) or before its frame begins, and
// checks the run's trace against the replay's check hashes as the frames go by and against
// its final hash at the end.
#pragma once

#include <optional>
#include <string>

#include "app/Replay.h"
#include "platform/Input.h"

namespace rf {
class PrefStore;
}

namespace rf::app {

class TraceHash;

class ReplayPlayer : public InputSource {
public:
    explicit ReplayPlayer(const Replay& replay);

    // The store the replayed run reads: the values the recorded run read, in memory.
    static std::unique_ptr<PrefStore> MakeStore(const Replay& replay);

    // The events recorded before frame (its number) began; call it before the frame.
    void BeforeFrame(Scene& scene, long frame);
    // The events of the frame's input phase.
    void Poll(Scene& scene) override;

    // After frame: "" while the run's trace agrees with the replay's check there, else where
    // the run diverged (once; the run should stop).
    std::string AfterFrame(long frame, const TraceHash& hash);
    // Once the last frame has been played: "" when the trace's hash is the replay's, else
    // where the run diverged.
    std::string Finish(const TraceHash& hash) const;

private:
    void Deliver(Scene& scene, const ReplayEvent& e);
    bool Pending(long frame, bool before);

    const Replay& replay_;
    ReplayEventReader reader_;
    std::optional<ReplayEvent> next_;
    long lastCheck_ = 0;  // the frame of the last check that agreed
};

}  // namespace rf::app
