// Random numbers: RandomSource, a generator held by value (xoshiro128**). The game's rules
// draw from their scene's source (Scene::random()) in a fixed order, so a seed repeats a run.
#pragma once

#include <cstdint>

namespace rf {

class RandomSource {
public:
    RandomSource() = default;  // a fixed starting state
    explicit RandomSource(int seed) { SetSeed(seed); }

    int Range(int min, int max);                 // in [min, max); returns min when max <= min
    float Range(float min, float max);           // in [min, max], both bounds included
    float value() { return Range(0.0f, 1.0f); }  // in [0, 1]
    // Reading gives a value derived from the current state, so re-seeding with what was read
    // continues a fresh stream instead of repeating the last one.
    int seed() const;
    void SetSeed(int s);
    // Seeds from the steady clock (done once at launch unless the runner gives a seed).
    void SeedFromClock();

private:
    uint32_t Next();
    uint32_t s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
};

}  // namespace rf
