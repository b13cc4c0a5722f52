// Random numbers. RandomSource is a generator held by value (xoshiro128**); the game's shared
// random source is the current scene's (Scene::random()), reached through the functions of
// Random, which every game rule draws from in a fixed order.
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

namespace Random {

// The shared random source: the current scene's, or (with no scene) one of the process's.
RandomSource& Shared();
// Where Shared points; the scene that becomes current sets its own, nullptr the process's.
void SetShared(RandomSource* source);

inline int Range(int min, int max) {
    return Shared().Range(min, max);
}
inline float Range(float min, float max) {
    return Shared().Range(min, max);
}
inline float value() {
    return Shared().value();
}
inline int seed() {
    return Shared().seed();
}
inline void SetSeed(int s) {
    Shared().SetSeed(s);
}
inline void SeedFromClock() {
    Shared().SeedFromClock();
}

}  // namespace Random

}  // namespace rf
