// Content hashes: SHA-1 digests (bundle file names, bundle checksums), in plain C++ (Sha1.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rf::Hash {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest Sha1(const void* data, size_t size);
inline Sha1Digest Sha1(std::string_view s) {
    return Sha1(s.data(), s.size());
}
// 40 lower-case hexadecimal digits.
inline std::string ToHex(const Sha1Digest& d) {
    static const char* kDigits = "0123456789abcdef";
    std::string s(d.size() * 2, '0');
    for (size_t i = 0; i < d.size(); ++i) {
        s[2 * i] = kDigits[d[i] >> 4];
        s[2 * i + 1] = kDigits[d[i] & 15];
    }
    return s;
}
inline std::string Sha1Hex(std::string_view s) {
    return ToHex(Sha1(s));
}

}  // namespace rf::Hash
