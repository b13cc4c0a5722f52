/*
 * Builds a replay while a run plays, from the stored values the run reads, the inputs and remote
 * completions that callbacks pass in, and checks of the trace hash. Add stamps an event with its
 * frame, judged by played_ and inFrame_, which BeforeFrame and AfterFrame move on in turn.
 * AfterFrame also marks how far the events have come, and Encode cuts them there, so that a replay
 * ends on a whole frame.
 */
#include "app/Recorder.h"

#include <chrono>
#include <cstring>

#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "state/GlobalDataCenter.h"

namespace rf::app {

// Forwards everything to the run's store; notes a key's stored value at its first read.
class Recorder::Store : public PrefStore {
public:
    Store(std::unique_ptr<PrefStore> inner, Prefs::Values& initial)
        : inner_(std::move(inner)), initial_(initial) {}

    int GetInt(const std::string& key, int def) override {
        Read(key);
        return inner_->GetInt(key, def);
    }
    float GetFloat(const std::string& key, float def) override {
        Read(key);
        return inner_->GetFloat(key, def);
    }
    std::string GetString(const std::string& key, const std::string& def) override {
        Read(key);
        return inner_->GetString(key, def);
    }
    bool HasKey(const std::string& key) override {
        Read(key);
        return inner_->HasKey(key);
    }
    void SetInt(const std::string& key, int v) override {
        // A key the run writes first counts as seen, so a later read does not take the run's own
        // value for one stored before it.
        seen_.insert(key);
        inner_->SetInt(key, v);
    }
    void SetFloat(const std::string& key, float v) override {
        seen_.insert(key);
        inner_->SetFloat(key, v);
    }
    void SetString(const std::string& key, const std::string& v) override {
        seen_.insert(key);
        inner_->SetString(key, v);
    }
    void DeleteKey(const std::string& key) override {
        seen_.insert(key);
        inner_->DeleteKey(key);
    }
    void Flush() override { inner_->Flush(); }

private:
    // The value under key as the store holds it, its type found by asking with two defaults.
    void Read(const std::string& key) {
        // The key is marked before the store is asked, so an absent key is marked too and a value
        // the run writes there later is not noted.
        if (!seen_.insert(key).second || !inner_->HasKey(key)) return;
        // A stored 7 answers 7 to both defaults. Where the store answers with the default instead,
        // the results are 0 and 1, and the next type is tried.
        if (int a = inner_->GetInt(key, 0); a == inner_->GetInt(key, 1)) {
            initial_.Set(key, a);
            return;
        }
        float f0 = inner_->GetFloat(key, 0), f1 = inner_->GetFloat(key, 1);
        // Compares bits, since a NaN never equals itself and would pass for a string.
        if (std::memcmp(&f0, &f1, sizeof f0) == 0) {
            initial_.Set(key, f0);
            return;
        }
        initial_.Set(key, inner_->GetString(key, ""));
    }

    std::unique_ptr<PrefStore> inner_;
    Prefs::Values& initial_;
    std::set<std::string> seen_;  // keys read or written so far
};

Recorder::Recorder(Services& run, int fps) : run_(run) {
    start_.fps = fps;
    Input::SetObserver(run_, [this](const Input::Delivery& d) {
        ReplayEvent e;
        switch (d.kind) {
            case Input::Delivery::Touch:
                e.kind = ReplayEvent::Touch;
                break;
            case Input::Delivery::Pointer:
                e.kind = ReplayEvent::Pointer;
                e.x = d.x;
                e.y = d.y;
                break;
            case Input::Delivery::Click:
                e.kind = scriptClick_ ? ReplayEvent::ClickSaid : ReplayEvent::Click;
                e.control = *d.control;
                break;
        }
        // Cleared by a delivery of any kind, so the mark covers the next delivery only.
        scriptClick_ = false;
        e.pressed = d.pressed;
        Add(std::move(e));
    });
}

Recorder::~Recorder() {
    // The observer and the handler both hold this, so they must go before the recorder does. An id
    // of 0 means no handler was added.
    Input::SetObserver(run_, nullptr);
    if (remoteHandler_) RemoteSettings::RemoveCompletedHandler(run_, remoteHandler_);
}

std::unique_ptr<PrefStore> Recorder::WrapStore(std::unique_ptr<PrefStore> store) {
    // The wrapper writes into start_.stored by reference, so the recorder has to outlive it.
    return std::make_unique<Store>(std::move(store), start_.stored);
}

void Recorder::Started(uint64_t content, uint32_t seed, int startLevel) {
    start_.content = content;
    start_.seed = seed;
    start_.startLevel = startLevel;
    width_ = start_.screenWidth = Device::screenWidth(run_);
    height_ = start_.screenHeight = Device::screenHeight(run_);
    auto now = GlobalDataCenter::Clock::to_time_t(GlobalDataCenter::Now());
    start_.launch = LocalWallSeconds(static_cast<int64_t>(now));
}

void Recorder::RemoteStarted() {
    start_.remote = RemoteSettings::values(run_);
    remoteHandler_ = RemoteSettings::AddCompletedHandler(
        run_, [this](bool fromServer, bool changed, int status) {
            ReplayEvent e;
            e.kind = ReplayEvent::Remote;
            e.fromServer = fromServer;
            e.changed = changed;
            e.status = status;
            if (fromServer) e.values = RemoteSettings::values(run_);
            Add(std::move(e));
        });
}

void Recorder::Add(ReplayEvent e) {
    // In a frame's input phase, or between two frames: before the next one.
    e.beforeFrame = !inFrame_;
    // With 4 frames played, input during frame 5 and input between frames 4 and 5 both get 5;
    // beforeFrame tells them apart.
    e.frame = played_ + 1;
    events_.Add(e);
}

void Recorder::BeforeFrame(long frame) {
    if (frame == 1) start_.quality = Quality::level(run_);
    int w = Device::screenWidth(run_), h = Device::screenHeight(run_);
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        ReplayEvent e;
        e.kind = ReplayEvent::Screen;
        e.width = w;
        e.height = h;
        Add(std::move(e));
    }
    // Set only after a screen event is added, since the format takes screen changes as coming
    // before their frame.
    inFrame_ = true;
}

void Recorder::AfterFrame(long frame) {
    inFrame_ = false;
    played_ = frame;
    if (frame % start_.checkEvery == 0) checks_.push_back(hash_.Check());
    hashAtFrameEnd_ = hash_;
    bytesAtFrameEnd_ = events_.bytes().size();
    countAtFrameEnd_ = events_.count();
}

std::string Recorder::Encode() const {
    Replay r = start_;
    r.frames = played_;
    // Events past this length belong to a frame not yet finished, and ReplayEventReader would
    // refuse them as after the last frame.
    r.events = events_.bytes().substr(0, bytesAtFrameEnd_);
    r.eventCount = countAtFrameEnd_;
    r.checks = checks_;
    r.trace = hashAtFrameEnd_.Digest();
    return EncodeReplay(r);
}

}  // namespace rf::app
