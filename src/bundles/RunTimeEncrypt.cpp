#include "bundles/RunTimeEncrypt.h"

#include <stdexcept>

#include "core/Json.h"
#include "core/Log.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf {

namespace {

// The run's key.
struct KeyState {
    bool known = false;
    std::optional<uint8_t> key;
};

}  // namespace

std::optional<uint8_t> RunTimeEncrypt::KeyFromConfig(const std::string& json, std::string* why) {
    auto fail = [&](const std::string& text) -> std::optional<uint8_t> {
        if (why) *why = text;
        return std::nullopt;
    };
    Json j;
    try {
        j = ParseJson(json);
    } catch (const JsonError& e) {
        return fail(e.what());
    }
    if (!j.is_object() || !j.contains("bunldekey")) return fail("no \"bunldekey\" setting");
    const Json& k = j["bunldekey"];
    // The range is tested on the wide type before narrowing, since 256 cast to uint8_t would
    // become 0, a key that changes nothing.
    if (!k.is_number_integer() || k.get<long long>() < 0 || k.get<long long>() > 255)
        return fail("\"bunldekey\" must be a whole number 0..255");
    return static_cast<uint8_t>(k.get<int>());
}

std::optional<uint8_t> RunTimeEncrypt::bunldekey(Services& run) {
    KeyState& s = run.Get<KeyState>();
    if (!s.known) {
        s.known = true;
        std::optional<std::string> text = Resources::LoadText(run, "bundles");
        std::string why = "the file is missing";
        if (text) s.key = KeyFromConfig(*text, &why);
        if (!s.key) Log::Error("content/bundles.json: " + why + "; stored bundles cannot be read");
    }
    return s.key;
}

void RunTimeEncrypt::SetKey(Services& run, std::optional<uint8_t> key) {
    KeyState& s = run.Get<KeyState>();
    s.known = key.has_value();
    s.key = key;
}

std::vector<uint8_t>& RunTimeEncrypt::EncyptOrDesAssetBunlde(Services& run,
                                                             std::vector<uint8_t>& fileBytes) {
    std::optional<uint8_t> key = bunldekey(run);
    if (!key) throw std::runtime_error("no bundle key (\"bunldekey\" in content/bundles.json)");
    for (uint8_t& b : fileBytes) b ^= *key;
    return fileBytes;
}

}  // namespace rf
