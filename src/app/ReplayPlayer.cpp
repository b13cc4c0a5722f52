/*
 * Feeds recorded events back into a run and compares the run's trace hash with the recorded ones.
 * Each frame goes BeforeFrame, then the frame itself with its Poll, then AfterFrame; Finish
 * follows the last frame. Both delivery methods draw on one reader through Pending, which holds a
 * single event in next_ until its frame and phase come round. The Replay is kept by reference and
 * must outlive the player.
 */
#include "app/ReplayPlayer.h"

#include "app/TraceHash.h"
#include "core/Trace.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/RemoteSettings.h"
#include "platform/Scene.h"

namespace rf::app {

ReplayPlayer::ReplayPlayer(const Replay& replay)
    : replay_(replay), reader_(replay.events, replay.frames) {}

std::unique_ptr<PrefStore> ReplayPlayer::MakeStore(const Replay& replay) {
    std::unique_ptr<PrefStore> store = Prefs::CreateMemoryStore();
    for (const auto& [key, v] : replay.stored) {
        if (const int* i = std::get_if<int>(&v))
            store->SetInt(key, *i);
        else if (const float* f = std::get_if<float>(&v))
            store->SetFloat(key, *f);
        else
            store->SetString(key, std::get<std::string>(v));
    }
    return store;
}

// Matches exactly, so an event whose frame or phase was passed over would stay in next_ and hold
// back the events after it.
bool ReplayPlayer::Pending(long frame, bool before) {
    if (!next_) {
        ReplayEvent e;
        if (!reader_.Next(e, nullptr)) return false;  // read whole when the file was opened
        next_ = std::move(e);
    }
    return next_->frame == frame && next_->beforeFrame == before;
}

void ReplayPlayer::BeforeFrame(Scene& scene, long frame) {
    while (Pending(frame, true)) {
        ReplayEvent e = std::move(*next_);
        // Moving the event out leaves next_ engaged; without the reset, Pending would match it
        // again and the loop would not end.
        next_.reset();
        Deliver(scene, e);
    }
}

void ReplayPlayer::Poll(Scene& scene) {
    while (Pending(scene.frameCount(), false)) {
        ReplayEvent e = std::move(*next_);
        next_.reset();
        Deliver(scene, e);
    }
}

void ReplayPlayer::Deliver(Scene& scene, const ReplayEvent& e) {
    Services& run = scene.services();
    switch (e.kind) {
        case ReplayEvent::Touch:
            Input::Touch(run, e.pressed);
            break;
        case ReplayEvent::Pointer:
            Input::Pointer(run, e.pressed, e.x, e.y);
            break;
        case ReplayEvent::Click:
            Input::Click(run, e.control);
            break;
        case ReplayEvent::ClickSaid:
            if (!Input::Click(run, e.control)) Trace::Emit("click_ignored", {{"name", e.control}});
            break;
        case ReplayEvent::Screen:
            Device::SetScreenSize(run, e.width, e.height);
            break;
        case ReplayEvent::Remote:
            RemoteSettings::Complete(run, e.values, e.fromServer, e.changed, e.status);
            break;
    }
}

namespace {
// from passes to when the last agreeing check fell on the final frame: 61 and 60 give "in frame
// 60".
std::string Between(long from, long to) {
    if (from >= to) return "in frame " + std::to_string(to);
    return "between frames " + std::to_string(from) + " and " + std::to_string(to);
}
}  // namespace

std::string ReplayPlayer::AfterFrame(long frame, const TraceHash& hash) {
    if (frame % replay_.checkEvery != 0) return "";
    // Frames count from 1 and checks start at the first multiple of checkEvery: with 30, frame 30
    // is entry 0 and frame 60 entry 1.
    size_t i = static_cast<size_t>(frame / replay_.checkEvery) - 1;
    if (i >= replay_.checks.size() || hash.Check() == replay_.checks[i]) {
        lastCheck_ = frame;
        return "";
    }
    return "the run diverged from the recording " + Between(lastCheck_ + 1, frame) +
           " (its trace's check at frame " + std::to_string(frame) + " differs)";
}

// Covers the frames after the last check: with 70 frames and checks every 30, a mismatch found
// here lies between frames 61 and 70.
std::string ReplayPlayer::Finish(const TraceHash& hash) const {
    if (hash.Digest() == replay_.trace) return "";
    return "the run diverged from the recording " + Between(lastCheck_ + 1, replay_.frames) +
           " (its trace's hash at the end differs" +
           (lastCheck_ > 0 ? "; every check up to frame " + std::to_string(lastCheck_) + " agreed)"
                           : ")");
}

}  // namespace rf::app
