// Content hashes: SHA-1 digests (bundle file names, bundle checksums), computed by the
// crypto backend (OpenSSL's libcrypto).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rf::Hash {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest Sha1(const void* data, size_t size);
inline Sha1Digest Sha1(std::string_view s) { return Sha1(s.data(), s.size()); }
// 40 lower-case hexadecimal digits.
std::string ToHex(const Sha1Digest& d);
inline std::string Sha1Hex(std::string_view s) { return ToHex(Sha1(s)); }

}  // namespace rf::Hash
