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

// The same digest of bytes handed over in pieces; Digest may be asked at any point (a replay
// asks for the digest of the trace so far at every check) and Add goes on after it.
class Sha1Stream {
public:
    void Add(const void* data, size_t size);
    void Add(std::string_view s) { Add(s.data(), s.size()); }
    Sha1Digest Digest() const;

private:
    uint32_t h_[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    uint8_t pending_[64] = {};
    size_t pendingSize_ = 0;
    uint64_t total_ = 0;
};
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
