// Timed input for a headless run, read from a text file of lines such as
//   1.25 press
//   1.60 release
//   7.0 click restart
// (game time in seconds, then the event). Blank lines and lines starting with '#' are skipped.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace rf::app {

struct ScriptEvent {
    enum Kind { Press, Release, Click };
    double time = 0;  // seconds of game time
    Kind kind = Press;
    std::string control;  // for Click
    int line = 0;         // in the file, from 1
};

// A line that does not parse; what() is "<file>:<line>: <what is wrong>".
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses script text; label names it in errors. Times must not go backwards.
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& label);
// Reads and parses the file at path; an unreadable file is a ScriptError too.
std::vector<ScriptEvent> LoadScript(const std::string& path);

}  // namespace rf::app
