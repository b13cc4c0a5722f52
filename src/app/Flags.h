// The command line of the ringfall program: what each flag sets, and the parser.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rf::app {

struct Options {
    bool headless = false;
    int fps = 60;                    // frames per second of game time in a headless run
    std::optional<long> frames;      // run length; --seconds S gives round(S * fps)
    std::optional<int> seed;         // else seeded from the clock
    std::string dataDir;             // empty: the per-user data directory
    std::string contentDir;          // empty: the built-in content folder
    std::string traceFile;           // JSON Lines trace; empty: none
    std::string scriptFile;          // timed input lines; empty: none
    std::string audioOut;            // WAV file of the run's whole mix; empty: none
    bool autoplay = false;
    int levels = 1;                  // levels the autoplay bot plays
    bool verbose = false;            // the terminal shows every log line, not only errors and notices
    bool help = false;
};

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
