/*
 * Loads named text settings from a JSON file into a map held through the run's Services. Load
 * parses and checks the whole file before it puts the result in place, and Get then answers from
 * that map alone. Set and Clear change the same map directly, so a later Load discards what Set
 * wrote.
 */
#include "platform/Config.h"

#include <map>

#include "core/Excerpt.h"
#include "core/Json.h"
#include "core/WebAddress.h"
#include "platform/Content.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf::Config {

namespace {

struct Settings {
    std::map<std::string, std::string> values;
};

std::map<std::string, std::string>& Values(Services& run) {
    return run.Get<Settings>().values;
}

// Load refuses a key that is not listed here; Set takes any key and does not check the value.
constexpr const char* kKeys[] = {kRemoteSettingsUrl, kStorePage, kSocialPage};

}  // namespace

void Load(Services& run, const std::string& path) {
    std::optional<std::string> text = Resources::ReadTextFile(path);
    // Cleared before any check, so a rejected file cannot leave an earlier load's values behind.
    Values(run).clear();
    if (!text) return;
    auto fail = [&](const std::string& what) { throw Content::Error(path + ": " + what); };
    Json j;
    try {
        j = ParseJson(*text);
    } catch (const JsonError& e) {
        fail(e.what());
    }
    if (!j.is_object()) fail("expected a JSON object of settings");
    // Collected apart from the live map, so a bad second entry does not leave the first one set.
    std::map<std::string, std::string> read;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) fail("unknown setting " + Excerpt(key));
        if (!it->is_string()) fail(key + ": expected a text value");
        std::string value = it->get<std::string>();
        if (!value.empty())
            if (std::string why = CheckWebAddress(value); !why.empty())
                fail(key + ": not a web address (" + why + ")");
        read[key] = std::move(value);
    }
    Values(run) = std::move(read);
}

std::string Get(Services& run, const std::string& key) {
    const std::map<std::string, std::string>& values = Values(run);
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

void Set(Services& run, const std::string& key, const std::string& value) {
    Values(run)[key] = value;
}

void Clear(Services& run) {
    Values(run).clear();
}

}  // namespace rf::Config
