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
constexpr long kMaxFrames = 1'000'000'000;
// Screen sides --screen accepts, pixels.
constexpr int kMinScreen = 16, kMaxScreen = 16384;
// The highest level the game stores (--start-level).
constexpr int kMaxLevel = 1'000'000;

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

}  // namespace

ParseResult ParseFlags(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    std::optional<double> seconds;
    std::set<std::string> seen;

    for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (flag.rfind("--", 0) == 0) {
            if (size_t eq = flag.find('='); eq != std::string::npos) {
                inlineValue = flag.substr(eq + 1);
                flag.resize(eq);
            }
        }
        if (flag == "-h") flag = "--help";
        auto fail = [&](const std::string& msg) {
            r.error = PrintableLine(flag, 100) + ": " + msg;
        };
        if (flag.rfind("--", 0) != 0) {
            r.error =
                "unexpected argument " + Quote(args[i]) + " (flags start with --; see --help)";
            break;
        }
        if (!seen.insert(flag).second && flag != "--screenshot") {
            fail("given more than once");
            break;
        }

        auto toggle = [&](bool& target) {
            if (inlineValue)
                fail("takes no value");
            else
                target = true;
        };
        // The flag's value: after '=' or the next argument.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            fail("needs a value");
            return std::nullopt;
        };
        auto text = [&](std::string& target, const char* what) {
            if (auto v = value()) {
                if (v->empty())
                    fail(std::string("needs a ") + what);
                else
                    target = *v;
            }
        };
        auto whole = [&](auto& target, long long lo, long long hi) {
            auto v = value();
            if (!v) return;
            long long n = 0;
            if (!ParseWhole(*v, n) || n < lo || n > hi) {
                fail("expected a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", got " + Quote(*v));
                return;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(n);
        };

        if (flag == "--help") {
            toggle(o.help);
        } else if (flag == "--headless") {
            toggle(o.headless);
        } else if (flag == "--autoplay") {
            toggle(o.autoplay);
        } else if (flag == "--verbose") {
            toggle(o.verbose);
        } else if (flag == "--fps") {
            whole(o.fps, 1, 1000);
        } else if (flag == "--frames") {
            long n = 0;
            whole(n, 1, kMaxFrames);
            if (r.error.empty()) o.frames = n;
        } else if (flag == "--seconds") {
            if (auto v = value()) {
                double s = 0;
                if (!ParseReal(*v, s) || s <= 0 || s > kMaxSeconds)
                    fail("expected a number of seconds above 0, got " + Quote(*v));
                else
                    seconds = s;
            }
        } else if (flag == "--seed") {
            // Any 32-bit value, written signed or unsigned.
            long long n = 0;
            whole(n, INT32_MIN, UINT32_MAX);
            if (r.error.empty()) o.seed = static_cast<int>(static_cast<uint32_t>(n));
        } else if (flag == "--levels") {
            whole(o.levels, 1, 100000);
        } else if (flag == "--player") {
            if (auto v = value()) {
                const auto& names = bot::kPlayerNames;
                if (std::find(std::begin(names), std::end(names), *v) == std::end(names))
                    fail("expected bot, human or hold, got " + Quote(*v));
                else
                    o.player = *v;
            }
        } else if (flag == "--attempts") {
            whole(o.attempts, 1, 100000);
        } else if (flag == "--start-level") {
            int n = 0;
            whole(n, 1, kMaxLevel);
            if (r.error.empty()) o.startLevel = n;
        } else if (flag == "--data-dir") {
            text(o.dataDir, "folder");
        } else if (flag == "--content") {
            text(o.contentDir, "folder");
        } else if (flag == "--trace") {
            text(o.traceFile, "file name");
        } else if (flag == "--script") {
            text(o.scriptFile, "file name");
        } else if (flag == "--fullscreen") {
            toggle(o.fullscreen);
        } else if (flag == "--screen") {
            if (auto v = value()) {
                int w = 0, h = 0;
                size_t x = v->find('x');
                if (x == std::string::npos || !ParseWhole(v->substr(0, x), w) ||
                    !ParseWhole(v->substr(x + 1), h) || w < kMinScreen || h < kMinScreen ||
                    w > kMaxScreen || h > kMaxScreen)
                    fail("expected WIDTHxHEIGHT in pixels, each from " +
                         std::to_string(kMinScreen) + " to " + std::to_string(kMaxScreen) +
                         ", got " + Quote(*v));
                else
                    o.screenWidth = w;
                if (r.error.empty()) o.screenHeight = h, o.screenGiven = true;
            }
        } else if (flag == "--remote-settings") {
            if (auto v = value()) {
                if (std::string why = CheckWebAddress(*v); !why.empty())
                    fail("expected an http:// or https:// address, got " + Quote(*v) + " (" + why +
                         ")");
                else
                    o.remoteSettingsUrl = *v;
            }
        } else if (flag == "--screenshot") {
            if (auto v = value()) {
                size_t colon = v->find(':');
                double t = 0;
                if (colon == std::string::npos || !ParseReal(v->substr(0, colon), t) || t < 0 ||
                    t > kMaxSeconds || colon + 1 >= v->size())
                    fail("expected TIME:FILE (seconds of game time, a PNG file name), got " +
                         Quote(*v));
                else
                    o.screenshots.push_back({t, v->substr(colon + 1)});
            }
        } else if (flag == "--quality") {
            int q = 0;
            whole(q, 0, 2);
            if (r.error.empty()) o.quality = q;
        } else if (flag == "--audio-out") {
            text(o.audioOut, "file name");
        } else {
            r.error = "unknown flag " + Quote(flag) + " (see --help)";
        }
    }
    if (!r.error.empty() || o.help) return r;

    if (seconds) {
        if (o.frames) {
            r.error = "--frames and --seconds: give one of them, not both";
            return r;
        }
        long long n = std::llround(*seconds * o.fps);
        if (n < 1) {
            r.error = "--seconds: " + std::to_string(*seconds) +
                      " s is shorter than one frame at " + std::to_string(o.fps) + " fps";
            return r;
        }
        o.frames = static_cast<long>(n);
    }
    for (const char* f : {"--levels", "--player", "--attempts"})
        if (seen.count(f) && !o.autoplay) {
            r.error = std::string(f) + ": only used with --autoplay";
            return r;
        }
    if (o.headless && (!o.screenshots.empty() || o.fullscreen)) {
        r.error =
            "--headless: screenshots and the window's flags need the window (leave out --headless)";
        return r;
    }
    std::stable_sort(o.screenshots.begin(), o.screenshots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    if (o.headless && !o.frames && !o.autoplay) {
        r.error = "--headless: needs --frames, --seconds or --autoplay to know when to stop";
        return r;
    }
    return r;
}

std::string HelpText() {
    return R"(Usage: ringfall [flags]

Ringfall, a one-touch arcade game: hold to drive the ball down through the rings.

Flags (a value goes after a space or '=', as in --fps=30):
  --headless         Run the game without a window, one frame after another as fast as the
                     CPU allows, each frame a fixed 1/fps seconds of game time. Without it
                     the game opens a window: touch, hold the left mouse button or the space
                     bar to drive the ball down; Escape quits.
  --fps N            Frames per second of game time in a headless run, or in a window run
                     that takes screenshots (1 to 1000; 60).
  --frames N         Stop after N frames.
  --seconds S        Stop after S seconds of game time, that is round(S * fps) frames.
  --seed N           Seed of the shared random source (a 32-bit number); without it the seed
                     comes from the clock and is written to the log.
  --data-dir DIR     Folder of the saved settings (prefs.db); default $XDG_DATA_HOME/ringfall,
                     else ~/.local/share/ringfall.
  --content DIR      Folder of the game's content (scene.json and the files it names).
  --trace FILE       Write a trace: JSON Lines, one object per event, each with "frame",
                     "t" (game clock, seconds) and "ev", then the event's fields.
  --script FILE      Feed timed input from FILE, one event a line:
                       1.25 press          finger down at 1.25 s of game time
                       1.60 release        finger up
                       7.0 click Restart   press the shown control named Restart (if it
                                           takes presses; else the trace gets an event
                                           "click_ignored")
                     Times do not go backwards; '#' starts a comment line.
  --screen WxH       Size of the screen in pixels: the window's drawing (540x960 unless
                     given), or the headless screen (1080x1920). The layout of the screens
                     and the presses on them use it.
  --fullscreen       Fill the screen.
  --screenshot T:FILE  Write a PNG of the frame at T seconds of game time (repeatable). A run
                     that takes screenshots advances a fixed 1/fps of game time per frame, so
                     with --script the pictures show the same moments every time.
  --quality N        Rendering quality level: 2 full resolution, 4x multisampling, all
                     particles; 1 the 3D scene at 85 % resolution, 2x multisampling, 70 % of
                     the particles; 0 at 70 %, no multisampling, 40 % of the particles.
                     Without it the stored graphics setting holds (2 at first); the level in
                     force is written to the log when the window opens.
  --remote-settings URL
                     Fetch the remote settings from URL (http or https) instead of the
                     address in content/config.json. A headless run waits for the answer
                     (at most 5 s) before its first frame.
  --audio-out FILE   Write the run's sound to FILE, a 16-bit stereo 44.1 kHz WAV mixed in step
                     with the game clock (the same run gives the same file), instead of playing
                     it on the sound device.
  --autoplay         Let a built-in player play.
  --levels N         Levels the autoplay player wins before the run ends (1).
  --player NAME      Who plays with --autoplay: bot (the default: full skill, reads the whole
                     tower and reacts within the frame), human (decides on the rings in view,
                     after a reaction delay of about 0.2 s, and makes mistakes) or hold (holds
                     from 0.5 s after each start of a ball until the ball is lost or the level
                     won).
  --attempts N       The autoplay player gives up (exit status 1) when it has lost N balls.
  --start-level N    Store N as the level to play before the game starts (1 to 1000000).
  --verbose          Show every log line on the terminal. Without it only errors and
                     notices are shown; the trace has every line either way.
  -h, --help         Show this text.

Exit status: 0 when the run finished, 1 when it failed, 2 for a bad flag or an unusable file.
)";
}

}  // namespace rf::app
