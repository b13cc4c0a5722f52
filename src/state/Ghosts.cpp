/*
 * Turns a run's fastest level replays into a checked text file and back. Use loads the file into a
 * State held by the run's Services; Best, Offer and SetShown then work on that memory, and Offer
 * and SetShown pass changes to Write, which saves through Format and reloads the result through
 * Parse. Use has to come first, since with an empty path nothing is read or written. Runs stay
 * ordered from the one kept longest ago to the newest, and Format relies on this when it drops
 * lines from the front.
 */
#include "state/Ghosts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/Base64.h"
#include "core/Excerpt.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf {

// The length follows from the sample count alone: 900 heights at 30 a second make 30 s.
float GhostRun::seconds() const {
    return static_cast<float>(heights.size()) / Ghosts::kRate;
}

namespace Ghosts {

namespace {

// Parse compares the first line with this exactly, so changing it makes existing files be refused
// whole.
constexpr std::string_view kHeader = "ringfall ghosts 1";
constexpr int64_t kMaxMillimetres = 1'000'000'000;  // a thousand kilometres from the start
constexpr int kMaxLevel = 1'000'000;                // the highest level the game stores

struct State {
    std::string path;  // "": none kept
    std::vector<GhostRun> runs;
    bool shown = true;
    bool damaged = false;  // the file read held something it will not be written with again
    std::string damagedBytes;
};

State& Of(Services& run) {
    return run.Get<State>();
}

// Seven bits a byte, lowest first, the high bit set on all but the last: 300 becomes the bytes AC
// 02.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Moves at past the bytes it reads. False when the input ends before a byte without the high bit,
// or when ten bytes (shifts 0 to 63) bring none.
bool GetVarint(std::string_view in, size_t& at, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        auto b = static_cast<uint8_t>(in[at++]);
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The first 8 hex digits of the SHA-1. Format and ParseGhost must hash the same text, "level count
// data" with its single spaces, or stored ghosts no longer match.
std::string Check(std::string_view fields) {
    return Hash::ToHex(Hash::Sha1(fields)).substr(0, 8);
}

// "level count data": the heights as millimetres, each the step from the one before
// (zigzag varints), in base64url.
std::string Fields(const GhostRun& r) {
    std::string bytes;
    int64_t last = 0;
    for (float h : r.heights) {
        auto mm = static_cast<int64_t>(std::llround(static_cast<double>(h) * 1000.0));
        // Keeps the written value within what ParseGhost accepts.
        mm = std::clamp(mm, -kMaxMillimetres, kMaxMillimetres);
        int64_t step = mm - last;
        last = mm;
        // Zigzag puts the sign in the lowest bit, so small falls stay as short as small climbs.
        // Heights 1.5 and 1.498 are 1500 and 1498 mm, steps 1500 and -2, stored as 3000 and 3.
        PutVarint(bytes, (static_cast<uint64_t>(step) << 1) ^ static_cast<uint64_t>(step >> 63));
    }
    return std::to_string(r.level) + " " + std::to_string(r.heights.size()) + " " +
           EncodeBase64Url(bytes);
}

// The whole word must be the number, within lo..hi and without a leading zero: "7" reads, "07" and
// "7x" do not.
template <class T>
bool Number(std::string_view s, T& v, T lo, T hi) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= lo && v <= hi &&
           !(s.size() > 1 && s[0] == '0');
}

// Empty words are kept, so a doubled or trailing space changes the word count and the line is
// refused. There is at least one word even for an empty line. The views point into line and last
// only as long as its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at <= line.size()) {
        size_t space = line.find(' ', at);
        if (space == std::string_view::npos) space = line.size();
        out.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return out;
}

// One "ghost ..." line's words after "ghost"; "" when it reads, else why not.
std::string ParseGhost(const std::vector<std::string_view>& w, GhostRun& out) {
    if (w.size() != 5) return "a ghost has 4 fields, level, count, heights and check";
    if (!Number(w[1], out.level, 1, kMaxLevel)) return "the level is not a number in 1..1000000";
    size_t count = 0;
    if (!Number(w[2], count, size_t{1}, kMaxHeights))
        return "the count of heights is not a number in 1.." + std::to_string(kMaxHeights);
    // The words are views into one line, so this spans from the level to the end of the heights,
    // spaces included, exactly the text Check was given when writing.
    std::string_view fields(w[1].data(),
                            static_cast<size_t>(w[3].data() + w[3].size() - w[1].data()));
    if (w[4] != Check(fields)) return "its check does not match its fields (damaged)";
    std::optional<std::string> bytes = DecodeBase64Url(w[3]);
    if (!bytes) return "the heights are not base64url";
    out.heights.clear();
    out.heights.reserve(count);
    int64_t mm = 0;
    size_t at = 0;
    while (at < bytes->size()) {
        uint64_t z = 0;
        if (!GetVarint(*bytes, at, z)) return "the heights end inside a number";
        // Undoes the zigzag: 3 gives 1 ^ -1 = -2.
        auto step = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
        // Bounded before it is added, so the sum cannot overflow; two heights in range differ by
        // at most twice the limit.
        if (step > 2 * kMaxMillimetres || step < -2 * kMaxMillimetres)
            return "a height is out of range";
        mm += step;
        if (mm > kMaxMillimetres || mm < -kMaxMillimetres) return "a height is out of range";
        // Tested before the push, so damaged data cannot grow the list beyond its stated count.
        if (out.heights.size() == count) return "more heights than its count";
        out.heights.push_back(static_cast<float>(static_cast<double>(mm) / 1000.0));
    }
    if (out.heights.size() != count) return "fewer heights than its count";
    return "";
}

bool Write(State& s) {
    if (s.path.empty()) return false;
    std::string why;
    if (s.damaged) {
        // The bytes read go aside, once, before anything replaces them.
        std::filesystem::path aside = std::filesystem::path(s.path).parent_path() / kDamagedName;
        std::error_code ec;
        if (!std::filesystem::exists(aside, ec) &&
            !Resources::WriteTextFile(aside.string(), s.damagedBytes, &why)) {
            Log::Error("ghosts: cannot keep the damaged file aside, so it is not written over: " +
                       why);
            return false;
        }
        // Reached only once a copy lies aside; clearing the flag keeps later writes from repeating
        // this.
        s.damaged = false;
        s.damagedBytes.clear();
    }
    if (!Resources::WriteTextFile(s.path, Format(s.runs, s.shown), &why)) {
        Log::Error("ghosts: " + why);
        return false;
    }
    // Format may have dropped the oldest to stay within its size: keep what the file holds.
    std::vector<std::string> problems;
    // Reading back the text just written also leaves the heights in memory rounded to the
    // millimetre, as a later start would load them.
    std::vector<GhostRun> kept;
    bool shown = s.shown;
    Parse(Format(s.runs, s.shown), kept, shown, problems);
    s.runs = std::move(kept);
    return true;
}

}  // namespace

std::string Format(const std::vector<GhostRun>& runs, bool shown, size_t maxBytes) {
    std::string head = std::string(kHeader) + "\nshown " + (shown ? "1" : "0") + "\n";
    std::vector<std::string> lines;
    size_t total = head.size();
    for (const GhostRun& r : runs) {
        // Parse would refuse such a line, so it is not written.
        if (r.heights.empty() || r.heights.size() > kMaxHeights) continue;
        std::string fields = Fields(r);
        lines.push_back("ghost " + fields + " " + Check(fields) + "\n");
        total += lines.back().size();
    }
    // Drops whole lines from the front. With a 26-byte head, lines of 30, 30 and 40 and a limit of
    // 100, the total of 126 falls to 96 after one. The head itself is never dropped.
    size_t first = 0;
    while (total > maxBytes && first < lines.size()) total -= lines[first++].size();
    for (size_t i = first; i < lines.size(); ++i) head += lines[i];
    return head;
}

bool Parse(std::string_view text, std::vector<GhostRun>& runs, bool& shown,
           std::vector<std::string>& problems) {
    runs.clear();
    // The caller's list may already hold entries; only those added here make the result false.
    size_t before = problems.size();
    size_t at = 0;
    for (int n = 1; at < text.size(); ++n) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            problems.push_back("line " + std::to_string(n) + ": cut short (no line end)");
            break;
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        auto bad = [&](const std::string& why) {
            problems.push_back("line " + std::to_string(n) + ": " + why + " (" + Excerpt(line, 24) +
                               ")");
        };
        if (n == 1) {
            if (line != kHeader) {
                bad("not a ghosts file of this version (\"" + std::string(kHeader) + "\")");
                return false;
            }
            continue;
        }
        std::vector<std::string_view> w = Words(line);
        // With no valid "shown" line, the caller's value stays as it was.
        if (w[0] == "shown" && w.size() == 2 && (w[1] == "0" || w[1] == "1")) {
            shown = w[1] == "1";
        } else if (w[0] == "ghost") {
            GhostRun r;
            if (std::string why = ParseGhost(w, r); !why.empty()) {
                bad(why);
                continue;
            }
            // A level appears once; a second line of it is the file's fault.
            if (std::any_of(runs.begin(), runs.end(),
                            [&](const GhostRun& k) { return k.level == r.level; })) {
                bad("a second ghost of level " + std::to_string(r.level));
                continue;
            }
            runs.push_back(std::move(r));
        } else {
            bad("neither \"shown 0|1\" nor \"ghost ...\"");
        }
    }
    // The loop does not run for empty text, which would otherwise pass as good.
    if (text.empty()) problems.push_back("line 1: empty");
    return problems.size() == before;
}

void Use(Services& run, const std::string& path) {
    State& s = Of(run);
    s = State{};
    s.path = path;
    if (path.empty()) return;
    std::string why;
    std::optional<std::string> text = Resources::ReadTextFile(path, &why);
    if (!text) {
        // An empty why means there is no file yet: the path stays in use and the first Write
        // creates it.
        if (!why.empty()) {  // there, and not readable: left as it is, and none kept
            Log::Error("ghosts: " + why + "; no ghosts are kept this run");
            s.path.clear();
        }
        return;
    }
    std::vector<std::string> problems;
    if (Parse(*text, s.runs, s.shown, problems)) return;
    std::string more =
        problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "";
    Log::Error("ghosts: " + path + ": " + problems.front() + more + "; the good ghosts are kept, " +
               "the file's bytes go to " + kDamagedName + " before it is written again");
    // The file is untouched for now; its bytes wait in memory until the next Write.
    s.damaged = true;
    s.damagedBytes = std::move(*text);
}

bool inUse(Services& run) {
    return !Of(run).path.empty();
}

// The pointer leads into the run's list, and Use, Offer and SetShown can replace that list, so ask
// again after calling them.
const GhostRun* Best(Services& run, int level) {
    for (const GhostRun& r : Of(run).runs)
        if (r.level == level) return &r;
    return nullptr;
}

bool Offer(Services& run, GhostRun won) {
    State& s = Of(run);
    if (s.path.empty() || won.heights.empty() || won.heights.size() > kMaxHeights) return false;
    auto old = std::find_if(s.runs.begin(), s.runs.end(),
                            [&](const GhostRun& r) { return r.level == won.level; });
    if (old != s.runs.end()) {
        // Fewer heights mean a faster run; a tie keeps the old one.
        if (old->heights.size() <= won.heights.size()) return false;
        // The old run must go first, as Parse accepts a level only once.
        s.runs.erase(old);
    }
    int level = won.level;
    s.runs.push_back(std::move(won));  // the newest last: the last to go when the file is full
    Write(s);
    return Best(run, level) != nullptr;
}

bool shown(Services& run) {
    return Of(run).shown;
}

// Setting the same value writes nothing. With no file in use the switch still changes, but only in
// memory.
void SetShown(Services& run, bool on) {
    State& s = Of(run);
    if (s.shown == on) return;
    s.shown = on;
    Write(s);
}

}  // namespace Ghosts

}  // namespace rf
