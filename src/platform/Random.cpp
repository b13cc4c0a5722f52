/*
 * Generates pseudo-random numbers from four shared words of state, which Next advances on each
 * draw and SetSeed replaces. Both Range overloads draw through Next. The state has no lock, so
 * callers must keep to one thread at a time.
 */
#include "platform/Random.h"

#include <algorithm>
#include <chrono>

namespace rf::Random {
namespace {

// xoshiro128** state; seeded through splitmix64.
uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Next() {
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

int Range(int min, int max) {
    // An empty range returns without a draw, so it leaves the sequence where it was.
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales the draw by span and keeps the high half: a draw of 0x80000000 with min 0 and max 10
    // gives 5.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

float Range(float min, float max) {
    float t = static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);  // [0, 1]
    // min + (max - min) * 1 can round past max (or short of it): give the bound exactly and
    // keep rounding inside the range.
    float r = t >= 1.0f ? max : min + (max - min) * t;
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

float value() { return Range(0.0f, 1.0f); }

int seed() {
    // mix is a local copy, so reading a seed does not advance the generator.
    uint64_t mix = (static_cast<uint64_t>(s[0] ^ s[2]) << 32) | (s[1] ^ s[3]);
    return static_cast<int>(static_cast<uint32_t>(SplitMix(mix)));
}

void SetSeed(int value) {
    uint64_t x = static_cast<uint32_t>(value);
    for (auto& w : s) w = static_cast<uint32_t>(SplitMix(x) >> 16);
    // From an all-zero state Next would return 0 forever.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

void SeedFromClock() {
    SetSeed(static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace rf::Random
