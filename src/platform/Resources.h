// Files the game reads and writes: text resources by name from the content folder, the
// per-user data directory, and plain file writes.
#pragma once

#include <optional>
#include <string>

namespace rf::Resources {

// Folder of the game's content: content/ next to the program, else
// ../share/ringfall/content from it (an install), else ./content, unless changed.
const std::string& ContentDir();
void SetContentDir(const std::string& dir);
// Text of the resource name (content/<name>.json or content/<name>.txt); nullopt if missing.
std::optional<std::string> LoadText(const std::string& name);

// Per-user data directory: --data-dir, else $XDG_DATA_HOME/ringfall, else ~/.local/share/ringfall.
const std::string& DataDir();
void SetDataDir(const std::string& dir);  // "" goes back to the default

// Replaces the file at path with text (creating folders); false on failure. The old file
// stays whole until the new one is complete.
bool WriteTextFile(const std::string& path, const std::string& text);
// The bytes of the file; nullopt when it is missing, not a regular file or unreadable.
std::optional<std::string> ReadTextFile(const std::string& path);

}  // namespace rf::Resources
