// The shared random source: one generator for the whole game.
#pragma once

#include <cstdint>

namespace rf::Random {

int Range(int min, int max);          // in [min, max); returns min when max <= min
float Range(float min, float max);    // in [min, max], both bounds included
float value();                        // in [0, 1]
// Reading gives a value derived from the current state, so re-seeding with what was read
// continues a fresh stream instead of repeating the last one.
int seed();
void SetSeed(int s);
// Seeds from the wall clock (done once at launch unless the runner gives a seed).
void SeedFromClock();

}  // namespace rf::Random
