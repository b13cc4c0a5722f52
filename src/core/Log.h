// The platform log: levelled lines with subscribers (the debug console, the trace, stderr).
#pragma once

#include <functional>
#include <string>

namespace rf::Log {

// Notices are for the person running the game (the random seed, input the game could not
// use); warnings are for its developers and may come many times a second.
enum class Level { Info, Notice, Warning, Error };
const char* LevelName(Level l);  // "info", "notice", "warning", "error"

using Listener = std::function<void(Level, const std::string&)>;
// Returns an id for Unsubscribe. Listeners run on the calling (game) thread.
int Subscribe(Listener l);
void Unsubscribe(int id);

void Write(Level l, const std::string& msg);
inline void Info(const std::string& m) {
    Write(Level::Info, m);
}
inline void Notice(const std::string& m) {
    Write(Level::Notice, m);
}
inline void Warning(const std::string& m) {
    Write(Level::Warning, m);
}
inline void Error(const std::string& m) {
    Write(Level::Error, m);
}

}  // namespace rf::Log
