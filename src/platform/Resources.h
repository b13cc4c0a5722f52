// Files the game reads and writes: text resources by name from the run's content folder, the
// run's data directory, and plain file reads and writes.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace rf {
class Services;
}

namespace rf::Resources {

// A file that cannot be read whole; what() is "<path>: <reason>".
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Largest text file read whole: content files, text resources, input scripts. The game's own
// are a few kilobytes; a JSON document takes about twenty times its size in memory.
inline constexpr size_t kMaxTextFileBytes = size_t{4} << 20;

// The bytes of the file at path. Only a regular file is read (not a device, pipe or folder),
// and only when it holds at most maxBytes; otherwise FileError.
std::string ReadFile(const std::string& path, size_t maxBytes = kMaxTextFileBytes);
// "4 MiB", "512 KiB", "100 bytes": a size limit for messages.
std::string SizeText(size_t bytes);

// The run's folder of the game's content: DefaultContentDir unless changed.
const std::string& ContentDir(Services& run);
void SetContentDir(Services& run, const std::string& dir);  // "" goes back to the default
// content/ next to the program, else ../share/ringfall/content from it (an install), else
// ./content.
std::string DefaultContentDir();
// Text of the resource name (content/<name>.json or content/<name>.txt); nullopt if missing.
// A resource that cannot be read (not a regular file, over kMaxTextFileBytes) is logged as an
// error and gives nullopt too.
std::optional<std::string> LoadText(Services& run, const std::string& name);

// The run's data directory (--data-dir): DefaultDataDir unless changed.
const std::string& DataDir(Services& run);
void SetDataDir(Services& run, const std::string& dir);  // "" goes back to the default
// The per-user one: $XDG_DATA_HOME/ringfall, else ~/.local/share/ringfall.
std::string DefaultDataDir();

// Replaces the file at path with text (creating folders); false on failure, with *why
// ("<path>: <reason>") when given. The text goes to a new file of a unique name beside path,
// which is renamed over it once complete (core/OutputFile.h): the old file stays whole until
// then, and nothing is ever written through a link or into a pipe planted there. A path
// that holds anything but a regular file (a link, a pipe, a folder) is refused.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* why = nullptr);
// The bytes of the file; nullopt when ReadFile fails. *why, when given, is then empty for a
// file that is not there and the FileError's text for one that cannot be read (not a regular
// file, too large, unreadable).
std::optional<std::string> ReadTextFile(const std::string& path, std::string* why = nullptr);

}  // namespace rf::Resources
