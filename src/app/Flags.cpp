/*
 * Turns the command line into Options and writes the help text, both from one table. ParseFlags
 * walks the arguments through ReadFlag, which finds the flag's row, gets its value and calls the
 * row's setter; the setter checks the value and stores it in the shared FlagValues. Settle then
 * checks the flags against one another, which has to wait for the whole line because flags may
 * come in any order. Errors travel as strings, an empty one meaning success, and the first one
 * ends the reading.
 */
#include "app/Flags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>

#include "bot/Autoplay.h"
#include "core/Excerpt.h"
#include "core/NumberText.h"
#include "core/WebAddress.h"

namespace rf::app {
namespace {

// Longest run --seconds accepts: about four months of game time at 60 frames per second.
constexpr double kMaxSeconds = 1e7;
// Below 2^31, so a count from --frames fits a long even where long has 32 bits.
constexpr long kMaxFrames = 1'000'000'000;
// Screen sides --screen accepts, pixels.
constexpr int kMinScreen = 16, kMaxScreen = 16384;
// The highest level the game stores (--start-level).
constexpr int kMaxLevel = 1'000'000;

// from_chars stops at the first character that does not belong to the number, so p == end is what
// refuses "12x" instead of reading it as 12. Leading spaces and a plus sign are refused too, and a
// number too large for T comes back as an error code. After a false return out may already hold
// the 12, so use it only on true.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

bool ParseReal(const std::string& text, double& out) {
    return NumberText::ParseReal(text, out);
}

std::string Quote(const std::string& s) {
    return Excerpt(s, 64, '\'');
}

using Setter = std::function<std::string(const std::string& value, FlagValues& v)>;

// The kinds of value most flags take.
Setter Switch(bool Options::*target) {
    // The setter keeps the member pointer, not an object, so one table row serves whichever
    // FlagValues it is handed. The value text goes unread: ReadFlag has already refused one for a
    // flag of this kind.
    return [target](const std::string&, FlagValues& v) {
        v.options.*target = true;
        return std::string();
    };
}

// what: the kind of text, for "needs a folder".
Setter Text(std::string Options::*target, const char* what) {
    // Only the pointer what is copied, not its text, so it must live as long as the table does;
    // the string literals passed there do. An empty value can arrive here from "--trace=" or from
    // an empty argument.
    return [target, what](const std::string& value, FlagValues& v) {
        if (value.empty()) return std::string("needs a ") + what;
        v.options.*target = value;
        return std::string();
    };
}

// A whole number from lo to hi, handed to put.
Setter Whole(long long lo, long long hi, void (*put)(long long n, Options& o)) {
    return [lo, hi, put](const std::string& value, FlagValues& v) {
        long long n = 0;
        if (!ParseWhole(value, n) || n < lo || n > hi)
            return "expected a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi) + ", got " + Quote(value);
        // n is known to be in range here, so the narrowing casts in the table's lambdas keep its
        // value. The seed is the special case: its range covers signed and unsigned 32-bit
        // numbers, and the cast through uint32_t makes -1 and 4294967295 the same seed.
        put(n, v.options);
        return std::string();
    };
}

// The seconds are put aside instead of being turned into frames at once, because a later --fps may
// still change the rate. Settle does the conversion.
std::string SetSeconds(const std::string& value, FlagValues& v) {
    double s = 0;
    if (!ParseReal(value, s) || s <= 0 || s > kMaxSeconds)
        return "expected a number of seconds above 0, got " + Quote(value);
    v.seconds = s;
    return "";
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a whole number. The tests run left to right, so the limits are compared only once both sides
// have parsed, and the options are touched only when everything holds.
std::string SetScreen(const std::string& value, FlagValues& v) {
    int w = 0, h = 0;
    size_t x = value.find('x');
    if (x == std::string::npos || !ParseWhole(value.substr(0, x), w) ||
        !ParseWhole(value.substr(x + 1), h) || w < kMinScreen || h < kMinScreen || w > kMaxScreen ||
        h > kMaxScreen)
        return "expected WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinScreen) + " to " +
               std::to_string(kMaxScreen) + ", got " + Quote(value);
    v.options.screenWidth = w;
    v.options.screenHeight = h;
    v.options.screenGiven = true;
    return "";
}

// The accepted names come from bot::kPlayerNames, but the message and the help text spell them out
// by hand, so a new player has to be added in those places as well.
std::string SetPlayer(const std::string& value, FlagValues& v) {
    const auto& names = bot::kPlayerNames;
    if (std::find(std::begin(names), std::end(names), value) == std::end(names))
        return "expected bot, human or hold, got " + Quote(value);
    v.options.player = value;
    return "";
}

std::string SetRemoteSettings(const std::string& value, FlagValues& v) {
    if (std::string why = CheckWebAddress(value); !why.empty())
        return "expected an http:// or https:// address, got " + Quote(value) + " (" + why + ")";
    v.options.remoteSettingsUrl = value;
    return "";
}

// Cuts at the first colon, since a time contains none and a file name may: "1.5:C:/a.png" gives
// 1.5 and "C:/a.png". A colon at the very end means an empty file name and is refused, while time
// 0 is allowed. The entries pile up in command-line order until Settle sorts them.
std::string AddScreenshot(const std::string& value, FlagValues& v) {
    size_t colon = value.find(':');
    double t = 0;
    if (colon == std::string::npos || !ParseReal(value.substr(0, colon), t) || t < 0 ||
        t > kMaxSeconds || colon + 1 >= value.size())
        return "expected TIME:FILE (seconds of game time, a PNG file name), got " + Quote(value);
    v.options.screenshots.push_back({t, value.substr(colon + 1)});
    return "";
}

// The result points into the static table, so it stays valid after the call; it is nullptr for a
// flag without a row. The alias is tested for null first because a std::string must not be
// compared with a null pointer.
const FlagInfo* Find(const std::string& flag) {
    for (const FlagInfo& f : FlagTable())
        if (flag == f.name || (f.alias && flag == f.alias)) return &f;
    return nullptr;
}

// Reads the flag at args[i] (and its value, when that is the next argument, moving i past it)
// into v. Returns the error line, or "".
std::string ReadFlag(const std::vector<std::string>& args, size_t& i, std::set<std::string>& given,
                     FlagValues& v) {
    std::string flag = args[i];
    std::optional<std::string> inlineValue;
    // Only the first '=' splits, so "--content=a=b" has the value "a=b". An argument without
    // leading dashes is left whole.
    if (flag.rfind("--", 0) == 0) {
        if (size_t eq = flag.find('='); eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
    }
    const FlagInfo* f = Find(flag);
    // From here on the table's own name stands for the alias. That lets -h pass the test for
    // leading dashes just below, and makes -h and --help count as the same flag in given.
    if (f) flag = f->name;
    if (flag.rfind("--", 0) != 0)
        return "unexpected argument " + Quote(args[i]) + " (flags start with --; see --help)";
    if (!f) return "unknown flag " + Quote(flag) + " (see --help)";
    auto fail = [&](const std::string& msg) { return PrintableLine(flag, 100) + ": " + msg; };
    // The insertion comes first in the condition, so a repeatable flag is recorded as well; Settle
    // relies on given holding the flags that were read.
    if (!given.insert(flag).second && !f->repeatable) return fail("given more than once");

    std::string value;
    if (!f->value) {
        // An inline value counts even when it is empty, so "--headless=" is refused just like
        // "--headless=1".
        if (inlineValue) return fail("takes no value");
    } else if (inlineValue) {
        value = *inlineValue;
    } else if (i + 1 < args.size()) {
        // The next argument is taken as it is, even with a leading dash, which is what makes
        // "--seed -5" work. Moving i keeps the loop in ParseFlags from reading the value again as
        // a flag.
        value = args[++i];
    } else {
        return fail("needs a value");
    }
    std::string why = f->set(value, v);
    return why.empty() ? why : fail(why);
}

// The checks across flags once all are read; "" when they agree.
std::string Settle(FlagValues& v, const std::set<std::string>& given) {
    Options& o = v.options;
    if (v.seconds) {
        if (o.frames) return "--frames and --seconds: give one of them, not both";
        // Uses the final fps, so "--seconds 2.5 --fps 30" gives 75 frames in either order.
        // Rounding goes to the nearest frame: at 60 fps, 0.01 s is 0.6 and becomes 1 frame, while
        // 0.005 s is 0.3, becomes 0 and is refused.
        long long n = std::llround(*v.seconds * o.fps);
        if (n < 1)
            return "--seconds: " + std::to_string(*v.seconds) + " s is shorter than one frame at " +
                   std::to_string(o.fps) + " fps";
        o.frames = static_cast<long>(n);
    }
    // Looks in given because the value alone would not tell: "--levels 1" asks for just what the
    // help names as the default. The names here must match the table's, so a flag renamed there
    // has to be renamed here too, or its check stops firing.
    for (const char* f : {"--levels", "--player", "--attempts"})
        if (given.count(f) && !o.autoplay) return std::string(f) + ": only used with --autoplay";
    // Goes by given as well, so a flag is refused with --replay even if its value equals the
    // recorded one.
    if (!o.replayFile.empty())
        for (const char* f :
             {"--autoplay", "--script", "--seed", "--start-level", "--frames", "--seconds",
              "--remote-settings", "--quality", "--record", "--no-save"})
            if (given.count(f))
                return std::string("--replay: plays the recorded run as it was; leave out ") + f;
    if (o.headless && (!o.screenshots.empty() || o.fullscreen))
        return "--headless: screenshots and the window's flags need the window (leave out "
               "--headless)";
    // Puts the shots in time order whatever the order of the flags; the stable sort keeps two
    // shots of the same moment in the order they were given.
    std::stable_sort(o.screenshots.begin(), o.screenshots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    // Has to follow the conversion of --seconds above: by now the length sits in frames, so one
    // test covers both flags.
    if (o.headless && !o.frames && !o.autoplay && o.replayFile.empty())
        return "--headless: needs --frames, --seconds, --autoplay or --replay to know when to stop";
    return "";
}

// text broken into lines of at most width columns, each but the first indented by indent
// spaces (the first goes on from column indent).
std::string Wrap(const std::string& text, size_t indent, size_t width) {
    // Fills lines greedily: words gather in line, which moves to out once the next word would pass
    // the width. As HelpText calls it, with indent 21 and width 95, a line holds up to 74
    // characters of text.
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        // Steps over the space. After the last word start lies beyond the text's end, which stops
        // both loops.
        start = end + 1;
        // "85 %" stays on one line.
        while (start < text.size() && text[start] == '%') {
            // A piece that begins with '%' joins the word before it, so "at 85 % resolution" can
            // break around "85 %" but not inside it.
            end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            word += " " + text.substr(start, end - start);
            start = end + 1;
        }
        // A word too long for the width still goes out whole on a line of its own; the test for an
        // empty line keeps a blank line from being written before it.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line + "\n";
}

}  // namespace

const char* const kExitStatus =
    "Exit status: 0 when the run finished, 1 when it failed, 2 for a bad flag or an unusable file.";

// Built on the first call and kept until the program ends, which is why Find may return pointers
// into it. A row holds the name, alias, value word, section, help text, whether it may repeat, and
// the setter; a null value word makes the flag a switch. HelpText prints the rows in this order
// and starts a heading whenever the section changes, so keep the rows of a section together or its
// heading appears twice.
const std::vector<FlagInfo>& FlagTable() {
    static const std::vector<FlagInfo> table = {
        {"--headless", nullptr, nullptr, "Running",
         "Run the game without a window, one frame after another as fast as the CPU allows, each "
         "frame a fixed 1/fps seconds of game time. Without it the game opens a window: touch, "
         "hold the left mouse button, the space bar or a gamepad's A button or right trigger "
         "to drive the ball down; Escape quits.",
         false, Switch(&Options::headless)},
        {"--fps", nullptr, "N", "Running",
         "Frames per second of game time in a headless run, or in a window run that takes "
         "screenshots (1 to 1000; 60).",
         false, Whole(1, 1000, [](long long n, Options& o) { o.fps = int(n); })},
        {"--frames", nullptr, "N", "Running", "Stop after N frames.", false,
         Whole(1, kMaxFrames, [](long long n, Options& o) { o.frames = long(n); })},
        {"--seconds", nullptr, "S", "Running",
         "Stop after S seconds of game time, that is round(S * fps) frames.", false, SetSeconds},
        {"--seed", nullptr, "N", "Running",
         "Seed of the shared random source (a 32-bit number, signed or not); without it the seed "
         "comes from the clock and is written to the log.",
         false,
         Whole(
             INT32_MIN, UINT32_MAX,
             [](long long n, Options& o) { o.seed = static_cast<int>(static_cast<uint32_t>(n)); })},
        {"--autoplay", nullptr, nullptr, "Running", "Let a built-in player play.", false,
         Switch(&Options::autoplay)},
        {"--levels", nullptr, "N", "Running",
         "Levels the autoplay player wins before the run ends (1 to 100000; 1).", false,
         Whole(1, 100000, [](long long n, Options& o) { o.levels = int(n); })},
        {"--player", nullptr, "NAME", "Running",
         "Who plays with --autoplay: bot (the default: full skill, reads the whole tower and "
         "reacts within the frame), human (decides on the rings in view, after a reaction delay "
         "of about 0.2 s, and makes mistakes) or hold (holds from 0.5 s after each start of a "
         "ball until the ball is lost or the level won).",
         false, SetPlayer},
        {"--attempts", nullptr, "N", "Running",
         "The autoplay player gives up (exit status 1) when it has lost N balls (1 to 100000).",
         false, Whole(1, 100000, [](long long n, Options& o) { o.attempts = int(n); })},
        {"--start-level", nullptr, "N", "Running",
         "Store N as the level to play before the game starts (1 to 1000000).", false,
         Whole(1, kMaxLevel, [](long long n, Options& o) { o.startLevel = int(n); })},

        {"--data-dir", nullptr, "DIR", "Files",
         "Folder of the saved settings (prefs.db); default $XDG_DATA_HOME/ringfall, else "
         "~/.local/share/ringfall.",
         false, Text(&Options::dataDir, "folder")},
        {"--content", nullptr, "DIR", "Files",
         "Folder of the game's content (scene.json and the files it names).", false,
         Text(&Options::contentDir, "folder")},
        {"--trace", nullptr, "FILE", "Files",
         "Write a trace: JSON Lines, one object per event, each with \"frame\", \"t\" (game "
         "clock, seconds) and \"ev\", then the event's fields.",
         false, Text(&Options::traceFile, "file name")},
        {"--script", nullptr, "FILE", "Files",
         "Feed timed input from FILE, one event a line: the seconds of game time, then \"press\" "
         "(finger down), \"release\" (finger up) or \"click NAME\" (press the shown control named "
         "NAME if it takes presses; else the trace gets an event \"click_ignored\"), as in "
         "\"1.25 press\" or \"7.0 click Restart\". Times do not go backwards; '#' starts a "
         "comment line.",
         false, Text(&Options::scriptFile, "file name")},
        {"--audio-out", nullptr, "FILE", "Files",
         "Write the run's sound to FILE, a 16-bit stereo 44.1 kHz WAV mixed in step with the "
         "game clock (the same run gives the same file), instead of playing it on the sound "
         "device.",
         false, Text(&Options::audioOut, "file name")},
        {"--record", nullptr, "FILE", "Files",
         "Write the run's replay to FILE when it ends: what it started from (seed, content, "
         "screen, stored values, remote settings, date) and every input with its frame, a few "
         "hundred bytes a minute, with the hash of its trace. A recorded run in a window plays "
         "fixed steps of 1/fps seconds at the clock's pace, so that it can be played again "
         "exactly.",
         false,
         [](const std::string& value, FlagValues& v) {
             // Has a setter of its own because Text fills a single string, and this flag must also
             // turn record on.
             if (value.empty()) return std::string("needs a file name");
             v.options.recordFile = value;
             v.options.record = true;
             return std::string();
         }},
        {"--replay", nullptr, "FILE", "Files",
         "Play the replay in FILE again, with its own seed, screen and stored values (the saved "
         "progress is neither read nor changed), headless as fast as it goes or in a window at "
         "its recorded speed whatever the display's rate, and check that the trace comes out as "
         "recorded; exit status 1 names the frames where it diverged. A replay of other content "
         "or a damaged file is refused. With --screenshot, each frame shown is 1/fps seconds of "
         "the recording.",
         false, Text(&Options::replayFile, "file name")},
        {"--no-save", nullptr, nullptr, "Files",
         "Play on a store in memory that starts empty: the saved progress, the ghosts and the "
         "data folder's other files are neither read nor written (with --start-level, a level "
         "tried without touching the player's own game).",
         false, Switch(&Options::noSave)},
        {"--remote-settings", nullptr, "URL", "Files",
         "Fetch the remote settings from URL (http or https) instead of the address in "
         "content/config.json. A headless run waits for the answer (at most 5 s) before its "
         "first frame.",
         false, SetRemoteSettings},

        {"--screen", nullptr, "WxH", "The window",
         "Size of the screen in pixels: the window's drawing (540x960 unless given), or the "
         "headless screen (1080x1920). The layout of the screens and the presses on them use "
         "it.",
         false, SetScreen},
        {"--fullscreen", nullptr, nullptr, "The window", "Fill the screen.", false,
         Switch(&Options::fullscreen)},
        {"--screenshot", nullptr, "T:FILE", "The window",
         "Write a PNG of the frame at T seconds of game time (repeatable). A run that takes "
         "screenshots advances a fixed 1/fps of game time per frame, so with --script the "
         "pictures show the same moments every time.",
         true, AddScreenshot},
        {"--quality", nullptr, "N", "The window",
         "Rendering quality level: 2 full resolution, 4x multisampling, all particles; 1 the 3D "
         "scene at 85 % resolution, 2x multisampling, 70 % of the particles; 0 at 70 %, no "
         "multisampling, 40 % of the particles. Without it the stored graphics setting holds (2 "
         "at first); the level in force is written to the log when the window opens.",
         false, Whole(0, 2, [](long long n, Options& o) { o.quality = int(n); })},

        {"--verbose", nullptr, nullptr, "The terminal",
         "Show every log line on the terminal. Without it only errors and notices are shown; "
         "the trace has every line either way.",
         false, Switch(&Options::verbose)},
        {"--help", "-h", nullptr, "The terminal", "Show this text.", false, Switch(&Options::help)},
    };
    return table;
}

ParseResult ParseFlags(const std::vector<std::string>& args) {
    FlagValues v;
    std::set<std::string> given;
    std::string error;
    // Stops at the first error, so a bad flag is reported even when --help comes after it.
    // ReadFlag may move i one further, past a value.
    for (size_t i = 0; i < args.size() && error.empty(); ++i) error = ReadFlag(args, i, given, v);
    // A request for help skips the cross-checks, so "--help --levels 3" is no error although
    // --autoplay is missing.
    if (error.empty() && !v.options.help) error = Settle(v, given);
    // After an error the options hold whatever was read before it, so test error before using
    // them.
    return {std::move(v.options), error};
}

std::string HelpText() {
    // The description starts in this column, after the flag and its value.
    constexpr size_t kColumn = 21, kWidth = 95;
    std::string out =
        "Usage: ringfall [flags]\n\n"
        "Ringfall, a one-touch arcade game: hold to drive the ball down through the rings.\n\n"
        "Flags (a value goes after a space or '=', as in --fps=30):\n";
    const char* section = nullptr;
    for (const FlagInfo& f : FlagTable()) {
        // Compares the text, since two equal string literals need not share an address.
        if (!section || std::string(section) != f.section) {
            section = f.section;
            out += std::string("\n") + section + ":\n";
        }
        std::string head = std::string("  ") + (f.alias ? std::string(f.alias) + ", " : "") +
                           f.name + (f.value ? std::string(" ") + f.value : "");
        // At least one space must separate the flag from its description, so a head of up to 20
        // characters shares the line. "  --start-level N" has 17 and gets 4 spaces; "
        // --screenshot T:FILE" has 21 and stands alone, with the description on the next line.
        if (head.size() + 1 > kColumn)
            out += head + "\n" + std::string(kColumn, ' ');
        else
            out += head + std::string(kColumn - head.size(), ' ');
        // Both branches above leave the output at kColumn, where Wrap takes its first line to
        // begin; without that the first line would be broken at the wrong width.
        out += Wrap(f.description, kColumn, kWidth);
    }
    return out + "\n" + kExitStatus + "\n";
}

}  // namespace rf::app
