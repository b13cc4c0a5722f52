// Records a run as it plays (--record): what it starts from, every input handed to it with its
// frame, and its trace's hashes, as a replay (Replay.h). It changes nothing the run does: it
// reads what the run reads, and watches the deliveries of input (Input::SetObserver) and of
// the remote settings. The application calls it at the points below, in their order.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "app/Replay.h"
#include "app/TraceHash.h"

namespace rf {
class PrefStore;
class Services;
}  // namespace rf

namespace rf::app {

class Recorder {
public:
    // fps: the run's frame rate.
    Recorder(Services& run, int fps);
    ~Recorder();  // takes its watchers off the run's services
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The hash of the run's trace, fed by the run's TraceWriter.
    TraceHash& hash() { return hash_; }

    // The run's preference store, wrapped: the first time the run reads a key it has not
    // written, the value stored there (or its absence) is noted.
    std::unique_ptr<PrefStore> WrapStore(std::unique_ptr<PrefStore> store);
    // Once the services are set up: the content (its ContentHash), the seed, and the screen,
    // the date and the level the run starts with (startLevel 0: none given).
    void Started(uint64_t content, uint32_t seed, int startLevel);
    // Once the remote settings have started: the values in force, and every completion from
    // then on.
    void RemoteStarted();
    // The input script is about to deliver a click (its clicks trace "click_ignored" when
    // nothing takes them; a replay does the same for them).
    void NextClickFromScript() { scriptClick_ = true; }

    // Around each frame: before it begins (frame is the number it will have) and once it has
    // been played.
    void BeforeFrame(long frame);
    void AfterFrame(long frame);

    // The replay of the frames played so far (a run that ended: the whole run).
    std::string Encode() const;
    long frames() const { return played_; }

private:
    class Store;
    void Add(ReplayEvent e);

    Services& run_;
    Replay start_;  // the fields known at the start; the rest come at Encode
    ReplayEventWriter events_;
    TraceHash hash_, hashAtFrameEnd_;
    std::vector<uint16_t> checks_;
    size_t bytesAtFrameEnd_ = 0;
    uint64_t countAtFrameEnd_ = 0;
    long played_ = 0;  // frames played to their end
    bool inFrame_ = false;
    bool scriptClick_ = false;
    int remoteHandler_ = 0;
    int width_ = 0, height_ = 0;  // the screen as last recorded
};

}  // namespace rf::app
