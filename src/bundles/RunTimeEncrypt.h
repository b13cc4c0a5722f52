// The byte scrambling of stored bundles: every byte XOR one key byte, the same operation
// both ways. The key is the "bunldekey" setting of the run's content (content/bundles.json),
// shared by all bundles. It hides bundle contents from casual reading; it is not encryption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rf {

class Services;

class RunTimeEncrypt {
public:
    // The run's key, read from its content's config on first use; nullopt (logged once) when
    // the setting is missing or not a whole number 0..255.
    static std::optional<uint8_t> bunldekey(Services& run);
    // Replaces the run's key (tools, tests); nullopt reads the config again on next use.
    static void SetKey(Services& run, std::optional<uint8_t> key);
    // The key in a config text ({"bunldekey": N}); on failure nullopt and *why says why.
    static std::optional<uint8_t> KeyFromConfig(const std::string& json, std::string* why);

    // XORs every byte with the key in place and returns the same array. Throws
    // std::runtime_error when no key is configured.
    static std::vector<uint8_t>& EncyptOrDesAssetBunlde(Services& run,
                                                        std::vector<uint8_t>& fileBytes);
};

}  // namespace rf
