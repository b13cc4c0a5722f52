// The replay file (docs/replay-format.md): what a run starts from besides the program and its
// content, every input it was handed with its frame, and the hashes of its trace, in a compact
// binary form. EncodeReplay writes it, DecodeReplay reads and checks it; the events go through
// ReplayEventWriter and ReplayEventReader one at a time, so a long run's replay stays as small
// in memory as on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Hash.h"
#include "platform/Prefs.h"
#include "platform/RemoteSettings.h"

namespace rf::app {

inline constexpr int kReplayVersion = 1;
// The file's first four bytes.
inline constexpr char kReplayMagic[4] = {'R', 'F', 'R', 'P'};
// A check hash every this many frames (half a second at 60 frames a second).
inline constexpr int kReplayCheckEvery = 30;
// Largest replay file read: a soak of 10,000 levels makes about 5 MB.
inline constexpr size_t kMaxReplayBytes = size_t{64} << 20;

// One input of a run: what was delivered, in which frame, and whether it came in the frame's
// input phase or just before the frame began (between two frames).
struct ReplayEvent {
    enum Kind : uint8_t {
        Touch,      // Input::Touch(pressed)
        Pointer,    // Input::Pointer(pressed, x, y)
        Click,      // Input::Click(control)
        ClickSaid,  // the same from the input script, which traces "click_ignored" when ignored
        Screen,     // the screen became width x height (always before its frame)
        Remote,     // the remote settings' fetch completed (RemoteSettings::Complete)
    };
    Kind kind = Touch;
    long frame = 1;
    bool beforeFrame = false;
    bool pressed = false;
    float x = 0, y = 0;
    std::string control;
    int width = 0, height = 0;
    int status = 0;
    bool fromServer = false, changed = false;
    RemoteSettings::Values values;  // fromServer: the values taken
};

// A replay's events as bytes, in the order they happened (frames never go back, and within a
// frame the events before it come first).
class ReplayEventWriter {
public:
    void Add(const ReplayEvent& e);
    const std::string& bytes() const { return out_; }
    uint64_t count() const { return count_; }

private:
    std::string out_;
    uint64_t count_ = 0;
    long frame_ = 0;
    std::vector<std::string> names_;  // controls named so far, referred to by number
};

// Reads events back from the bytes a ReplayEventWriter made. Next gives false at the end, or
// on the first fault, with why naming it.
class ReplayEventReader {
public:
    // frames: the replay's; origin: where the events start in the file, for the messages.
    ReplayEventReader(std::string_view bytes, long frames, size_t origin = 0)
        : in_(bytes), frames_(frames), origin_(origin) {}
    bool Next(ReplayEvent& e, std::string* why);
    bool atEnd() const { return at_ == in_.size(); }

private:
    std::string_view in_;
    size_t at_ = 0;
    long frames_;
    size_t origin_;
    long frame_ = 0;
    bool lastBefore_ = true;  // the phase of the last event (before frame 1: the start)
    std::vector<std::string> names_;
};

struct Replay {
    uint64_t content = 0;  // ContentHash of the content played
    uint32_t seed = 0;
    int fps = 60;     // frames per second of game time: each frame is 1/fps seconds
    long frames = 0;  // frames played
    int checkEvery = kReplayCheckEvery;
    int screenWidth = 1080, screenHeight = 1920;  // at the start (changes are events)
    int quality = 2;                              // rendering quality level at the first frame
    int startLevel = 0;                           // --start-level; 0: none
    // The local date and time the run started at, as seconds since 1970-01-01 00:00 of the
    // local calendar (a wall clock without a time zone).
    int64_t launch = 0;
    Prefs::Values stored;           // stored values the run read before it wrote them
    RemoteSettings::Values remote;  // the remote settings in force at the start
    uint64_t eventCount = 0;
    std::string events;            // ReplayEventWriter's bytes
    std::vector<uint16_t> checks;  // frames / checkEvery of them, TraceHash::Check at each
    Hash::Sha1Digest trace{};      // TraceHash::Digest at the end of the last frame
};

std::string EncodeReplay(const Replay& r);
// Reads bytes into out. False with why, one line naming the fault: not a replay, another
// format version, a checksum that does not match (damaged), or a field out of its range.
// checkSum false skips the checksum (the fuzzer does, to reach the fields).
bool DecodeReplay(std::string_view bytes, Replay& out, std::string* why, bool checkSum = true);
// The checksum a replay's last four bytes hold, of the bytes before them.
uint32_t ReplayChecksum(std::string_view body);

// A hash of the content folder: every regular file under dir (the bundle tool's sample
// sources, content/bundles-sample, left out: the game does not load them and the browser
// build does not pack them), by path in byte order, its path, size and bytes. 0 with why when
// a file cannot be read.
uint64_t ContentHash(const std::string& dir, std::string* why);
// 16 hexadecimal digits, for messages.
std::string ContentHashText(uint64_t hash);

// Converts between a moment and the local wall clock's seconds (Replay::launch).
int64_t LocalWallSeconds(int64_t unixSeconds);
int64_t UnixSecondsOfLocalWall(int64_t wallSeconds);

}  // namespace rf::app
