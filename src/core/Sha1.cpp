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

// One 64-byte block into the running state.
void Block(uint32_t h[5], const uint8_t* p) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 |
               uint32_t(p[4 * i + 2]) << 8 | uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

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
