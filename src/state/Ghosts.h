// The ghosts: the fastest won run of each level, kept as the ball's height through it, so that
// a later run of the level can show where that one was (GhostBall), and the switch that shows
// them. They live in one text file of the data folder (the browser keeps that folder in its
// storage), apart from the preferences: keeping and showing a ghost changes nothing the game
// does or traces. A run that keeps none (a replay, a headless run) reads and writes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Services;

struct GhostRun {
    int level = 0;
    // The ball's height (world units, to the millimetre) every 1/Ghosts::kRate seconds of game
    // time from the run's first press to its finish.
    std::vector<float> heights;
    float seconds() const;
};

namespace Ghosts {

inline constexpr int kRate = 30;                    // heights a second
inline constexpr size_t kMaxHeights = 300 * kRate;  // five minutes: a longer run is not kept
// The file's largest size; the ghosts kept longest ago go first beyond it. Under the 256 KiB
// the browser keeps of one data file; about 35 ghosts of a minute.
inline constexpr size_t kMaxFileBytes = 160 * 1024;
inline constexpr const char* kFileName = "ghosts.txt";
// Where the bytes of a file that could not be read whole go, beside it, before it is written
// again (an earlier copy there is left as it is).
inline constexpr const char* kDamagedName = "ghosts-damaged.txt";

// Keeps the run's ghosts in the file at path from now on, reading it at once; "" keeps none.
// A file that cannot be read, or holds lines that cannot, is logged (one error naming the file,
// the line and what is wrong); every good line is kept, and the file's bytes are copied to
// kDamagedName beside it before it is next written.
void Use(Services& run, const std::string& path);
bool inUse(Services& run);
// The level's kept run, or null.
const GhostRun* Best(Services& run, int level);
// A won run of its level: kept, and the file written, when the level has none or this one was
// faster; not when no file is in use, the run is empty or longer than kMaxHeights. True when
// kept.
bool Offer(Services& run, GhostRun won);
// Whether ghosts are drawn (true until switched off); stored in the file with the ghosts.
bool shown(Services& run);
void SetShown(Services& run, bool on);

// The file's text (docs/replay-format.md, "Ghosts"): at most maxBytes, dropping the first runs (the
// ones kept longest ago) until it fits.
std::string Format(const std::vector<GhostRun>& runs, bool shown, size_t maxBytes = kMaxFileBytes);
// Reads text into runs (in the file's order) and shown. Every good line is taken; each bad one
// adds "line N: why" to problems. False when something was wrong.
bool Parse(std::string_view text, std::vector<GhostRun>& runs, bool& shown,
           std::vector<std::string>& problems);

}  // namespace Ghosts

}  // namespace rf
