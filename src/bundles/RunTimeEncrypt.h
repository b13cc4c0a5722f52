// The byte scrambling of stored bundles: every byte XOR one key byte, the same operation
// both ways. The key is the "bunldekey" setting of the game's config (content/bundles.json),
// shared by all bundles. It hides bundle contents from casual reading; it is not encryption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rf {

class RunTimeEncrypt {
public:
    // The key, read from the config on first use; nullopt (logged once) when the setting is
    // missing or not a whole number 0..255.
    static std::optional<uint8_t> bunldekey();
    // Replaces the key (tools, tests); nullopt reads the config again on next use.
    static void SetKey(std::optional<uint8_t> key);
    // The key in a config text ({"bunldekey": N}); on failure nullopt and *why says why.
    static std::optional<uint8_t> KeyFromConfig(const std::string& json, std::string* why);

    // XORs every byte with the key in place and returns the same array. Throws
    // std::runtime_error when no key is configured.
    static std::vector<uint8_t>& EncyptOrDesAssetBunlde(std::vector<uint8_t>& fileBytes);
};

}  // namespace rf
