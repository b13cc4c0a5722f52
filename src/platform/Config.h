// The game's settings file, content/config.json: a JSON object of named text values, such
// as the store page address. Read once at start-up into the run's services; every read after
// that is from memory.
#pragma once

#include <string>

namespace rf {
class Services;
}

namespace rf::Config {

// The settings file's keys.
inline constexpr const char* kRemoteSettingsUrl =
    "remote_settings_url";                                 // "" or an http(s) address
inline constexpr const char* kStorePage = "store_page";    // the game's app store page
inline constexpr const char* kSocialPage = "social_page";  // the makers' social page

// Reads the file at path; a missing file leaves every value empty. A file that is not a JSON
// object of those keys with text values, or an address value that is not a web address, is
// a Content::Error naming the file, the key and the rule; nothing is kept from it.
void Load(Services& run, const std::string& path);
// The value of key; "" when it is not set.
std::string Get(Services& run, const std::string& key);
// Sets one value (tests; the runner for flags that override the file).
void Set(Services& run, const std::string& key, const std::string& value);
// Forgets every value.
void Clear(Services& run);

}  // namespace rf::Config
