// Text under string keys, kept by the browser: the page's localStorage (LocalStorage.cpp),
// or a map in tests. Each call may fail (storage switched off, quota, private mode); the
// failure comes back as text for the log.
#pragma once

#include <optional>
#include <string>

namespace rf::web {

class TextStorage {
public:
    virtual ~TextStorage() = default;
    // The text under key, nullopt when there is none. On failure returns nullopt and sets
    // error (left empty on success).
    virtual std::optional<std::string> Read(const std::string& key, std::string& error) = 0;
    // Replaces the text under key; false with error set when the browser refused it.
    virtual bool Write(const std::string& key, const std::string& text, std::string& error) = 0;
};

}  // namespace rf::web
