// The particles and trails the renderer draws, simulated on the CPU with the frame. Each
// emitter has a random generator of its own (never the scene's random source), seeded from
// the scene's sequence of seeds (FrameHistory::particleSeeds), so drawing leaves the game's
// random draws and its trace as they are.
#pragma once

#include "platform/Render.h"

namespace rf::ParticleSim {

// Advances e to game time now: emits its burst once per Play and its rate while it emits, at
// the world point at, then moves and ages the live particles. Stepping twice to the same
// time changes nothing. countScale (0..1) thins what is emitted (lower quality levels). seeds
// gives the emitter's generator its seed on its first step.
void Step(ParticleEmitter& e, Vec3 at, float now, float countScale, uint32_t& seeds);

// Moves and ages the particles of s to game time now (for lists not tied to an emitter).
void Advance(ParticleState& s, float now);

// Adds count hard-edged chips at at, in colour c, thrown along with velocity (world units
// per second) and scattered around it; they fall and fade within a second.
void AddShards(ParticleState& s, Vec3 at, Vec3 velocity, ColorRGBA c, int count, uint32_t& seeds);

// Lays the trail's newest point at the world point at (when it moved), and drops points older
// than the trail's time. A trail that was not stepped for a while (hidden), was cleared, or
// jumped far since the last frame starts afresh, so it never draws a streak across the scene.
void StepTrail(TrailRenderer& t, Vec3 at, float now);

}  // namespace rf::ParticleSim
