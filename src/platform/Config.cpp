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

std::map<std::string, std::string>& Values() {
    return Services::Current().Get<Settings>().values;
}

constexpr const char* kKeys[] = {kRemoteSettingsUrl, kStorePage, kSocialPage};

}  // namespace

void Load(const std::string& path) {
    std::optional<std::string> text = Resources::ReadTextFile(path);
    Values().clear();
    if (!text) return;
    auto fail = [&](const std::string& what) { throw Content::Error(path + ": " + what); };
    Json j;
    try {
        j = ParseJson(*text);
    } catch (const JsonError& e) {
        fail(e.what());
    }
    if (!j.is_object()) fail("expected a JSON object of settings");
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
    Values() = std::move(read);
}

std::string Get(const std::string& key) {
    auto it = Values().find(key);
    return it == Values().end() ? std::string() : it->second;
}

void Set(const std::string& key, const std::string& value) {
    Values()[key] = value;
}

void Clear() {
    Values().clear();
}

}  // namespace rf::Config
