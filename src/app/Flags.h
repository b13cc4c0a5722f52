// The command line of the ringfall program: what each flag sets, the table of flags (FlagTable)
// that both the parser and the --help text come from, and the parser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace rf::app {

// A PNG of the frame drawn at a moment of game time (--screenshot T:FILE).
struct Screenshot {
    double time = 0;  // seconds of game time
    std::string file;
};

struct Options {
    bool headless = false;
    int fps = 60;                // frames per second of game time in a headless run
    std::optional<long> frames;  // run length; --seconds S gives round(S * fps)
    std::optional<int> seed;     // else seeded from the clock
    std::string dataDir;         // empty: the per-user data directory
    std::string contentDir;      // empty: the built-in content folder
    std::string traceFile;       // JSON Lines trace; empty: none
    std::string scriptFile;      // timed input lines; empty: none
    std::string audioOut;        // WAV file of the run's whole mix; empty: none
    std::string recordFile;      // the run's replay, written at its end; empty: none
    bool record = false;         // keep the run's replay (App::Replay), with or without a file
    std::string replayFile;      // plays this replay instead of taking input; empty: none
    // Plays on a store in memory, leaving the data folder alone (a shared replay's level tried
    // in the browser).
    bool noSave = false;
    bool autoplay = false;
    int levels = 1;                 // levels the autoplay player wins before the run ends
    std::string player = "bot";     // who plays --autoplay (bot, human, hold)
    int attempts = 0;               // balls the autoplay player may lose; 0: no limit
    std::optional<int> startLevel;  // stored as the level to play before the scene starts
    bool verbose = false;  // the terminal shows every log line, not only errors and notices
    bool help = false;
    // The screen, pixels: a headless run's (1080 x 1920 by default) or the window's drawing
    // (540 x 960 unless --screen is given).
    int screenWidth = 1080, screenHeight = 1920;
    bool screenGiven = false;       // --screen was given
    std::string remoteSettingsUrl;  // overrides the config file's address; empty: the file's
    HttpLimits remoteLimits;        // of the settings fetch (tests shorten the time limits)
    // The window (runs without --headless).
    bool fullscreen = false;
    std::vector<Screenshot> screenshots;  // in time order
    std::optional<int> quality;           // rendering quality level; else the stored setting
};

// What the flags set as the parser reads them, before the checks across flags.
struct FlagValues {
    Options options;
    std::optional<double> seconds;  // --seconds, a frame count once every flag is read
};

// One flag of the command line, for the parser, --help and the manual page.
struct FlagInfo {
    const char* name;     // "--fps"
    const char* alias;    // another spelling ("-h"), or nullptr
    const char* value;    // the value's placeholder ("N", "DIR", "T:FILE"); nullptr: a switch
    const char* section;  // the heading it is listed under ("Running", "Files", ...)
    // One paragraph of plain sentences, unwrapped; --help wraps it.
    const char* description;
    bool repeatable;  // may be given more than once (--screenshot)
    // Sets what the flag sets from its value ("" for a switch). Returns what is wrong with the
    // value, to follow "--flag: ", or "".
    std::function<std::string(const std::string& value, FlagValues& v)> set;
};

// Every flag, in the order --help lists them, each section's together.
const std::vector<FlagInfo>& FlagTable();
// The sentence on the exit status that ends --help.
extern const char* const kExitStatus;

struct ParseResult {
    Options options;
    std::string error;  // one line naming the flag and what is wrong; empty when fine
};

// Parses the arguments after the program name. Flags take their value as the next
// argument or after '=' (--fps=30).
ParseResult ParseFlags(const std::vector<std::string>& args);

// The --help text.
std::string HelpText();

}  // namespace rf::app
