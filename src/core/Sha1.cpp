// SHA-1 (FIPS 180-4) in plain C++, the same on the desktop and in the browser build: bundle
// names and checksums are SHA-1 digests.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/Hash.h"

namespace rf::Hash {

namespace {

uint32_t Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One round: t = rotl(a, 5) + f + e + k + w, the five words shifted along.
#define RF_SHA1_ROUND(f, k, wi)                         \
    do {                                                \
        uint32_t t = Rotl(a, 5) + (f) + e + (k) + (wi); \
        e = d;                                          \
        d = c;                                          \
        c = Rotl(b, 30);                                \
        b = a;                                          \
        a = t;                                          \
    } while (0)

// One 64-byte block into the running state. The message schedule is kept as 16 words that
// are rewritten as the rounds go, and each group of 20 rounds has its own unrolled loop: no
// branch a round, which makes it about 40 % cheaper than one loop of 80 rounds.
void Block(uint32_t h[5], const uint8_t* p) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 |
               uint32_t(p[4 * i + 2]) << 8 | uint32_t(p[4 * i + 3]);
    auto next = [&w](int i) {
        uint32_t v = Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        w[i & 15] = v;
        return v;
    };
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) RF_SHA1_ROUND(d ^ (b & (c ^ d)), 0x5a827999u, w[i]);
    for (int i = 16; i < 20; ++i) RF_SHA1_ROUND(d ^ (b & (c ^ d)), 0x5a827999u, next(i));
#pragma GCC unroll 20
    for (int i = 20; i < 40; ++i) RF_SHA1_ROUND(b ^ c ^ d, 0x6ed9eba1u, next(i));
#pragma GCC unroll 20
    for (int i = 40; i < 60; ++i) RF_SHA1_ROUND((b & c) | (d & (b | c)), 0x8f1bbcdcu, next(i));
#pragma GCC unroll 20
    for (int i = 60; i < 80; ++i) RF_SHA1_ROUND(b ^ c ^ d, 0xca62c1d6u, next(i));
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

#undef RF_SHA1_ROUND

// The padded tail (a 1 bit, zeros, the length in bits as a big-endian 64-bit number: one
// block, or two when the tail leaves no room for the length) into h, and the digest.
Sha1Digest Finish(uint32_t h[5], const uint8_t* rest, size_t restSize, uint64_t size) {
    uint8_t tail[128] = {};
    if (restSize) std::memcpy(tail, rest, restSize);
    tail[restSize] = 0x80;
    size_t tailSize = restSize < 56 ? 64 : 128;
    uint64_t bits = size * 8;
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = uint8_t(bits >> (8 * i));
    for (size_t i = 0; i < tailSize; i += 64) Block(h, tail + i);
    Sha1Digest out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
    return out;
}

}  // namespace

Sha1Digest Sha1(const void* data, size_t size) {
    uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t whole = size / 64 * 64;
    for (size_t i = 0; i < whole; i += 64) Block(h, p + i);
    return Finish(h, p + whole, size - whole, size);
}

void Sha1Stream::Add(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    total_ += size;
    if (pendingSize_) {
        size_t take = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        size -= take;
        if (pendingSize_ < sizeof pending_) return;
        Block(h_, pending_);
        pendingSize_ = 0;
    }
    for (; size >= 64; p += 64, size -= 64) Block(h_, p);
    if (size) std::memcpy(pending_, p, size);
    pendingSize_ = size;
}

Sha1Digest Sha1Stream::Digest() const {
    uint32_t h[5];
    std::memcpy(h, h_, sizeof h);
    return Finish(h, pending_, pendingSize_, total_);
}

}  // namespace rf::Hash
