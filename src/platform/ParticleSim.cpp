#include "platform/ParticleSim.h"

#include <algorithm>
#include <cmath>

namespace rf::ParticleSim {
namespace {

// The next seed for a new emitter: the counter stepped, mixed.
uint32_t NextSeed(uint32_t& counter) {
    counter += 0x6D2B79F5u;
    uint32_t z = counter;
    z = (z ^ (z >> 15)) * 0x2C1B3C6Du;
    z = (z ^ (z >> 12)) * 0x297A2D39u;
    z ^= z >> 15;
    return z ? z : 1;
}

float Next01(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
}

float Between(uint32_t& s, float lo, float hi) {
    return lo + (hi - lo) * Next01(s);
}

// A direction uniform on the unit sphere.
Vec3 Direction(uint32_t& s) {
    float z = Between(s, -1, 1);
    float a = Between(s, 0, 2 * kPi);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

// How particles move, per second: soft ones slow down (air), glowing ones rise and slow,
// chips fall.
constexpr float kSoftDrag = 3.0f;
constexpr float kGlowRise = 1.6f;  // world units per second squared
// Trails: a jump longer than this between two frames, in world units, restarts the trail;
// so does a gap of this many seconds without a step.
constexpr float kTrailJump = 1.0f;
constexpr float kTrailGap = 0.1f;
// A new point is laid only when the head moved this far (world units).
constexpr float kTrailMinStep = 0.005f;

void Emit(ParticleEmitter& e, ParticleState& s, Vec3 at, int count) {
    for (int i = 0; i < count; ++i) {
        Particle p;
        Vec3 d = Direction(s.rng);
        // Soft puffs spread sideways like dust kicked up from a surface; glowing particles
        // leave in every direction; chips as far upwards as the emitter says.
        if (e.shards)
            d = Normalize(d + Vec3{0, 2 * e.upward, 0});
        else if (!e.additive)
            d = Normalize(Vec3{d.x, d.y * 0.35f + 0.15f, d.z});
        p.position = at + d * (e.size * 0.5f);
        p.velocity = d * (e.speed * Between(s.rng, 0.45f, 1.0f));
        p.lifetime = e.lifetime * Between(s.rng, 0.65f, 1.0f);
        p.size = e.size * Between(s.rng, 0.7f, 1.3f);
        p.color = e.startColor;
        if (!e.colors.empty()) {
            auto k = static_cast<size_t>(Next01(s.rng) * static_cast<float>(e.colors.size()));
            p.color = e.colors[std::min(k, e.colors.size() - 1)];
        }
        if (e.shards) {
            p.shard = true;
            p.gravity = e.gravity;
            p.drag = e.drag;
        }
        s.live.push_back(p);
    }
}

}  // namespace

void Advance(ParticleState& s, float now) {
    float dt = s.simTime < 0 ? 0 : now - s.simTime;
    if (s.simTime >= 0 && dt <= 0) return;
    s.simTime = now;
    for (Particle& p : s.live) {
        p.age += dt;
        if (p.shard) {
            p.velocity.y += p.gravity * dt;
            p.velocity *= std::max(0.0f, 1 - p.drag * dt);
        } else if (p.color.a > 0 && p.size > 0) {
            p.velocity *= std::max(0.0f, 1 - kSoftDrag * dt);
        }
        p.position += p.velocity * dt;
    }
    std::erase_if(s.live, [](const Particle& p) { return p.age >= p.lifetime; });
}

void Step(ParticleEmitter& e, Vec3 at, float now, float countScale, uint32_t& seeds) {
    ParticleState& s = e.sim;
    if (!s.rng) s.rng = NextSeed(seeds);
    float last = s.simTime;
    Advance(s, now);
    if (e.additive)
        for (Particle& p : s.live) p.velocity.y += kGlowRise * (last < 0 ? 0 : now - last);
    countScale = Clamp01(countScale);
    if (e.playStart >= 0 && e.playStart != s.seenPlay) {
        s.seenPlay = e.playStart;
        Emit(e, s, at, static_cast<int>(std::lround(static_cast<float>(e.burst) * countScale)));
    }
    if (e.isEmitting() && e.rate > 0 && last >= 0) {
        s.emitCarry += e.rate * countScale * std::max(0.0f, now - last);
        int n = static_cast<int>(s.emitCarry);
        s.emitCarry -= static_cast<float>(n);
        Emit(e, s, at, n);
    } else {
        s.emitCarry = 0;
    }
}

void AddShards(ParticleState& s, Vec3 at, Vec3 velocity, ColorRGBA c, int count, uint32_t& seeds) {
    if (!s.rng) s.rng = NextSeed(seeds);
    for (int i = 0; i < count; ++i) {
        Particle p;
        Vec3 d = Direction(s.rng);
        p.position = at + d * 0.12f;
        p.velocity = velocity * Between(s.rng, 0.25f, 0.6f) + d * Between(s.rng, 1.0f, 3.0f);
        p.lifetime = Between(s.rng, 0.45f, 0.8f);
        p.size = Between(s.rng, 0.05f, 0.1f);
        p.color = c;
        p.shard = true;
        s.live.push_back(p);
    }
}

void StepTrail(TrailRenderer& t, Vec3 at, float now) {
    TrailState& s = t.sim;
    bool restart = s.points.empty() || now - s.points.back().time > kTrailGap ||
                   Distance(s.points.back().position, at) > kTrailJump ||
                   t.clearedAt != s.seenClear;
    s.seenClear = t.clearedAt;
    if (restart) s.points.clear();
    std::erase_if(s.points, [&](const TrailState::Point& p) { return now - p.time > t.time; });
    if (!t.emitting) return;
    if (s.points.empty() || Distance(s.points.back().position, at) > kTrailMinStep)
        s.points.push_back({at, now});
    else
        s.points.back().time = now;  // resting: the head stays, the tail catches up
}

}  // namespace rf::ParticleSim
