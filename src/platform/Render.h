// Rendering data: meshes, textures, sprites, materials and the components a renderer draws
// (mesh renderers, particle emitters, trails, sprites, the camera). No GPU work happens here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Asset.h"
#include "platform/Scene.h"

namespace rf {

// A number that names one asset object for its whole life: a copy gets a new one. Renderers
// key their GPU copies by it.
class AssetId {
public:
    AssetId() : value_(Next()) {}
    AssetId(const AssetId&) : value_(Next()) {}
    AssetId& operator=(const AssetId&) { return *this; }
    uint64_t value() const { return value_; }

private:
    static uint64_t Next();
    uint64_t value_;
};

// Vertex data. Whoever changes the lists below calls MarkChanged (Clear, SetVertices and the
// Recalculate calls do it themselves), so that a renderer knows to upload the mesh again.
class Mesh : public Asset {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<int> triangles;  // three indices per triangle, all sub-meshes in one list

    void Clear();
    // Sets positions and recomputes the local bounding box.
    void SetVertices(std::vector<Vec3> v);
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    void RecalculateNormals();  // area-weighted face normals per vertex

    uint64_t id() const { return id_.value(); }
    // Goes up with every change of the data.
    uint32_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

private:
    Bounds bounds_;
    AssetId id_;
    uint32_t revision_ = 0;
};

// RGBA8 pixels, row 0 at the bottom. Whoever changes them calls MarkChanged.
class Texture : public Asset {
public:
    int width = 0, height = 0;
    // Empty while a generated texture's pixels are put off: Pixels() makes them.
    std::vector<uint8_t> pixels;
    const std::vector<uint8_t>& Pixels() {
        Realize();
        return pixels;
    }
    // A w x h texture whose pixels paint fills when they are first asked for (its revision
    // stays as it is).
    void MakePixelsLater(int w, int h, std::function<void(Texture&)> paint);

    uint64_t id() const { return id_.value(); }
    uint32_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

private:
    AssetId id_;
    uint32_t revision_ = 0;
};

// A rectangle of a texture, in texels, with a pivot in 0..1.
class Sprite : public Asset {
public:
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

class Material : public Asset {
public:
    std::string shader = "standard";
    std::shared_ptr<Texture> mainTexture;

    struct ColorProperty {
        std::string name;  // "_Color" is the main colour
        ColorRGBA value;
    };

    ColorRGBA color() const { return GetColor("_Color"); }
    void SetColor(ColorRGBA c) { SetColor("_Color", c); }
    ColorRGBA GetColor(std::string_view prop) const;  // white when unset
    void SetColor(std::string_view prop, ColorRGBA c);
    bool HasProperty(std::string_view prop) const { return Find(prop) != nullptr; }
    // The colour properties in the order they were first set.
    std::vector<ColorProperty> colorProperties() const;

private:
    // Every ring segment copies its material, so the usual few properties live inline and a
    // copy allocates nothing for them.
    static constexpr size_t kInline = 4;
    const ColorProperty* Find(std::string_view prop) const;
    ColorProperty inline_[kInline];
    size_t count_ = 0;
    std::vector<ColorProperty> extra_;
};

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public ComponentOf<MeshFilter> {
public:
    std::shared_ptr<Mesh> mesh;
    void Fields(FieldVisitor& v) override;
};

class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    // Shared with every renderer that uses them, until material() makes an own copy.
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    // This renderer's own copy of its first material, made on first request.
    Material* material();
    // Assigns m (nullptr: none) as the first material; the next material() copies it afresh.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const Material* sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get();
    }
    // World-space box of the mesh (from the MeshFilter); an empty box at the object otherwise.
    Bounds bounds() const;

    void Fields(FieldVisitor& v) override;

private:
    bool ownCopy_ = false;
    const Material* ownCopyOf_ = nullptr;  // the copy material() made, to notice a reassignment
};

// One live particle of an emitter, in world space.
struct Particle {
    Vec3 position, velocity;      // world units, per second
    float age = 0, lifetime = 1;  // seconds
    float size = 0.1f;            // world units
    ColorRGBA color;
    bool shard = false;  // a hard-edged chip (debris) instead of a soft puff
    // Chips only: how they fall, world units per second squared, and the share of their
    // speed the air takes per second.
    float gravity = -9.8f, drag = 0.6f;
};

// What platform code simulates for an emitter between frames (ParticleSim). A copy of the
// component starts without particles and with a random generator of its own.
struct ParticleState {
    ParticleState() = default;
    ParticleState(const ParticleState&) {}
    ParticleState& operator=(const ParticleState&) { return *this; }
    std::vector<Particle> live;
    uint32_t rng = 0;     // 0: not seeded yet
    float seenPlay = -1;  // the playStart whose burst has been emitted
    float simTime = -1;   // game time simulated up to
    float emitCarry = 0;  // fraction of a particle left over from the rate
};

// A particle effect: the renderer simulates its particles; the game plays and stops it.
class ParticleEmitter : public ComponentOf<ParticleEmitter> {
public:
    ColorRGBA startColor = ColorRGBA::white();
    float duration = 1;  // seconds of emission per play
    bool looping = false;
    bool playOnAwake = false;
    int burst = 10;         // particles emitted at play
    float rate = 0;         // particles per second while emitting
    float lifetime = 0.5f;  // seconds a particle lives
    float speed = 1;
    float size = 0.1f;
    bool additive = false;  // adds light instead of covering (fire, sparks)
    // Hard-edged chips that fall (debris, confetti) instead of soft puffs; gravity and drag
    // say how (confetti: a slow flutter).
    bool shards = false;
    float gravity = -9.8f;  // world units per second squared
    float drag = 0.6f;      // share of the speed lost per second
    float upward = 0;       // 0: particles leave in any direction; 1: all of them upwards
    // Each particle takes one of these, picked at random; empty: startColor.
    std::vector<ColorRGBA> colors;

    // Most particles one play's burst, and one second of its rate, may emit: each lives in
    // memory and is drawn every frame (the game's emitters use at most 140).
    static constexpr int kMaxParticles = 10000;

    void Play();
    void Stop();  // stops emitting; live particles finish their life
    bool isEmitting() const;
    bool isPlaying() const;  // emitting or with live particles

    void Awake() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

    float playStart = -1;  // game time of the last Play
    float stopTime = -1;   // game time of the last Stop
    ParticleState sim;     // the renderer's; the game never reads it
};

// A trail's recent points, newest last (TrailSim). A copy starts empty.
struct TrailState {
    TrailState() = default;
    TrailState(const TrailState&) {}
    TrailState& operator=(const TrailState&) { return *this; }
    struct Point {
        Vec3 position;
        float time = 0;  // game time it was laid
    };
    std::vector<Point> points;
    float seenClear = 0;  // the clearedAt last acted on
};

class TrailRenderer : public ComponentOf<TrailRenderer> {
public:
    ColorRGBA startColor = ColorRGBA::white();
    ColorRGBA endColor{1, 1, 1, 0};
    float time = 0.3f;  // seconds a trail point lives
    float width = 0.2f;
    bool emitting = true;
    bool additive = false;  // adds light (a flame) instead of covering
    void Clear() { clearedAt = -1; }
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
    float clearedAt = 0;
    TrailState sim;  // the renderer's; the game never reads it
};

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    std::shared_ptr<Sprite> sprite;
    ColorRGBA color = ColorRGBA::white();
    void Fields(FieldVisitor& v) override;
};

class Camera : public ComponentOf<Camera> {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f, farClip = 200;
    ColorRGBA background = ColorRGBA::black();
    // Moves the drawn view along the camera's own axes (x right, y up, z forward), world
    // units: a shake. Only drawing reads it; the camera's object stays where it is.
    Vec3 drawOffset;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

// Rendering quality level (0 lowest); the renderer reads it. Levels lower the resolution
// the 3D scene renders at, its multisampling and the number of particles.
// The rendering quality level in force for a run (Device.h keeps it across launches).
namespace Quality {
int level(Services& run);             // 2 until set
void SetLevel(Services& run, int l);  // clamped to 0..levelCount() - 1
int levelCount();
// Share of particles emitted at a level: 0.4, 0.7, 1.
float ParticleShare(int level);
}  // namespace Quality

}  // namespace rf
