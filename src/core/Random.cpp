/*
 * Each draw steps four words of state in Next, and the Range overloads scale the 32 bits it
 * returns to an interval. SetSeed spreads one int over the whole state through SplitMix. Reading
 * seed folds the state back into an int by mixing a local copy, so it does not disturb the stream.
 */
#include "core/Random.h"

#include <algorithm>
#include <chrono>

namespace rf {

namespace {

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

uint32_t RandomSource::Next() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int RandomSource::Range(int min, int max) {
    // An empty range returns before Next, so it uses up no draw.
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // The high half of the 64-bit product picks the offset: with a span of 10, a draw of
    // 0x80000000 gives 5.
    return static_cast<int>(min +
                            static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

float RandomSource::Range(float min, float max) {
    float t = static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);  // [0, 1]
    // min + (max - min) * 1 can round past max (or short of it): give the bound exactly and
    // keep rounding inside the range.
    float r = t >= 1.0f ? max : min + (max - min) * t;
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

int RandomSource::seed() const {
    uint64_t mix = (static_cast<uint64_t>(s_[0] ^ s_[2]) << 32) | (s_[1] ^ s_[3]);
    return static_cast<int>(static_cast<uint32_t>(SplitMix(mix)));
}

void RandomSource::SetSeed(int value) {
    uint64_t x = static_cast<uint32_t>(value);
    for (auto& w : s_) w = static_cast<uint32_t>(SplitMix(x) >> 16);
    // Next only shifts, rotates and XORs its state, so four zero words would stay zero for good.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

void RandomSource::SeedFromClock() {
    SetSeed(static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace rf
