/*
 * Implements the scene's visual components and the assets they use, holding the geometry, colours
 * and timing that drawing needs; nothing here draws. MeshRenderer takes its box from the
 * MeshFilter on the same object, and a particle emitter stores only a start and a stop time, from
 * which its state is worked out against the scene's clock. Fields methods pass settings to a
 * visitor, and Validate methods return the reason a setting is refused, or empty text.
 */
#include "platform/Render.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "platform/Registry.h"
#include "platform/Services.h"

namespace rf {

// Content files name these types.
RF_COMPONENT(MeshFilter);
RF_COMPONENT(MeshRenderer);
RF_COMPONENT(ParticleEmitter);
RF_COMPONENT(TrailRenderer);
RF_COMPONENT(SpriteRenderer);
RF_COMPONENT(Camera);

namespace {
// Game time of the component's scene; 0 for one not in a scene (a template's copy source).
float Now(const Component& c) {
    const Scene* s = c.scene();
    return s ? s->time() : 0.0f;
}
}  // namespace

uint64_t AssetId::Next() {
    // Counting starts at 1. Relaxed order is enough, as the atomic add alone gives concurrent
    // callers different ids.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Texture::MakePixelsLater(int w, int h, std::function<void(Texture&)> paint) {
    width = w;
    height = h;
    MakeLater([paint = std::move(paint)](Asset& self) { paint(static_cast<Texture&>(self)); });
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    triangles.clear();
    bounds_ = {};
    MarkChanged();
}

void Mesh::SetVertices(std::vector<Vec3> v) {
    vertices = std::move(v);
    RecalculateBounds();
}

void Mesh::RecalculateBounds() {
    // Marked before the early return, so a mesh that became empty counts as changed too.
    MarkChanged();
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex, as a box grown from zero would take in the origin.
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& p : vertices) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    MarkChanged();
    normals.assign(vertices.size(), Vec3{});
    // Stops short of an incomplete last triple: 7 indices make 2 triangles. Each index must lie
    // within vertices.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // The cross product's length is twice the triangle's area, so larger faces weigh more in
        // the sum at a shared vertex.
        Vec3 n = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = Normalize(n);
}

const Material::ColorProperty* Material::Find(std::string_view prop) const {
    // count_ also counts the entries in extra_, so kInline has to bound the walk as well.
    for (size_t i = 0; i < count_ && i < kInline; ++i)
        if (inline_[i].name == prop) return &inline_[i];
    for (const ColorProperty& p : extra_)
        if (p.name == prop) return &p;
    return nullptr;
}

ColorRGBA Material::GetColor(std::string_view prop) const {
    const ColorProperty* p = Find(prop);
    return p ? p->value : ColorRGBA::white();
}

void Material::SetColor(std::string_view prop, ColorRGBA c) {
    if (const ColorProperty* p = Find(prop)) {
        // Find is const but the object here is not, so writing through the cast is allowed.
        const_cast<ColorProperty*>(p)->value = c;
    } else if (count_ < kInline) {
        inline_[count_++] = {std::string(prop), c};
    } else {
        extra_.push_back({std::string(prop), c});
        ++count_;
    }
}

std::vector<Material::ColorProperty> Material::colorProperties() const {
    std::vector<ColorProperty> out(inline_, inline_ + std::min(count_, kInline));
    out.insert(out.end(), extra_.begin(), extra_.end());
    return out;
}

void MeshFilter::Fields(FieldVisitor& v) {
    Field(v, "mesh", mesh);
}

// Gives this renderer its own first material, so a colour set through the result does not reach
// others that share the original. A second call returns the same copy, as ownCopyOf_ still matches
// slot 0; the other slots stay shared.
Material* MeshRenderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
    if (!sharedMaterials[0]) sharedMaterials[0] = std::make_shared<Material>();
    // A material assigned to sharedMaterials since the last copy is shared: copy it too.
    if (!ownCopy_ || sharedMaterials[0].get() != ownCopyOf_) {
        auto copy = std::make_shared<Material>(*sharedMaterials[0]);
        copy->name = sharedMaterials[0]->name + " (Instance)";
        sharedMaterials[0] = copy;
        ownCopy_ = true;
        ownCopyOf_ = copy.get();
    }
    return sharedMaterials[0].get();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (!m) {
        // A null material empties every slot, not just the first.
        sharedMaterials.clear();
    } else if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(m));
    } else {
        sharedMaterials[0] = std::move(m);
    }
    // Makes the next material() call copy again, even if m is the earlier copy.
    ownCopy_ = false;
    ownCopyOf_ = nullptr;
}

Bounds MeshRenderer::bounds() const {
    SceneObject* o = sceneObject();
    MeshFilter* mf = o ? o->Get<MeshFilter>() : nullptr;
    // With no vertices to enclose, the box sits at the object's position, or at zero without an
    // object.
    if (!mf || !mf->mesh || mf->mesh->vertices.empty()) return {o ? o->position() : Vec3{}, {}};
    return Transformed(mf->mesh->bounds(), o->localToWorld());
}

void MeshRenderer::Fields(FieldVisitor& v) {
    Field(v, "materials", sharedMaterials);
}

void ParticleEmitter::Play() {
    playStart = Now(*this);
    // -1 lies before any valid playStart, so it reads as not stopped.
    stopTime = -1;
}

void ParticleEmitter::Stop() {
    // Stopping after the emission has run out must not move its end: started at 1 with duration 2,
    // a Stop at 5 leaves the end at 3.
    if (isEmitting()) stopTime = Now(*this);
}

bool ParticleEmitter::isEmitting() const {
    if (playStart < 0 || stopTime >= playStart) return false;
    return looping || Now(*this) < playStart + duration;
}

bool ParticleEmitter::isPlaying() const {
    if (playStart < 0) return false;
    if (isEmitting()) return true;
    // The last particles outlive the emission: with start 1, duration 2 and lifetime 0.5, it is
    // playing until 3.5. A stop at 2 makes that 2.5.
    float end = stopTime >= playStart ? stopTime : playStart + duration;
    return Now(*this) < end + lifetime;
}

void ParticleEmitter::Awake() {
    if (playOnAwake) Play();
}

// playStart and stopTime are left out, being state of play rather than settings.
void ParticleEmitter::Fields(FieldVisitor& v) {
    Field(v, "startColor", startColor);
    Field(v, "duration", duration);
    Field(v, "looping", looping);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "burst", burst);
    Field(v, "rate", rate);
    Field(v, "lifetime", lifetime);
    Field(v, "speed", speed);
    Field(v, "size", size);
    Field(v, "additive", additive);
    Field(v, "shards", shards);
    Field(v, "gravity", gravity);
    Field(v, "drag", drag);
    Field(v, "upward", upward);
    Field(v, "colors", colors);
}

std::string ParticleEmitter::Validate() const {
    // False for NaN, since both comparisons fail; an upper bound of FLT_MAX also refuses infinity.
    auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    if (burst < 0 || burst > kMaxParticles)
        return "burst must be 0 to " + std::to_string(kMaxParticles) + " particles (got " +
               std::to_string(burst) + ")";
    if (!within(rate, 0, kMaxParticles))
        return "rate must be 0 to " + std::to_string(kMaxParticles) + " particles a second";
    if (!(lifetime > 0) || !std::isfinite(lifetime)) return "lifetime must be a number above 0";
    if (!within(duration, 0, FLT_MAX)) return "duration must not be negative";
    if (!within(speed, 0, FLT_MAX) || !within(size, 0, FLT_MAX))
        return "speed and size must not be negative";
    return {};
}

void TrailRenderer::Fields(FieldVisitor& v) {
    Field(v, "startColor", startColor);
    Field(v, "endColor", endColor);
    Field(v, "time", time);
    Field(v, "width", width);
    Field(v, "emitting", emitting);
    Field(v, "additive", additive);
}

std::string TrailRenderer::Validate() const {
    // Written as a negation so that NaN is refused along with 0 and below.
    if (!(time > 0) || !std::isfinite(time)) return "time must be a number of seconds above 0";
    if (!(width >= 0) || !std::isfinite(width)) return "width must not be negative";
    return {};
}

void SpriteRenderer::Fields(FieldVisitor& v) {
    Field(v, "sprite", sprite);
    Field(v, "color", color);
}

void Camera::Fields(FieldVisitor& v) {
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClip", nearClip);
    Field(v, "farClip", farClip);
    Field(v, "background", background);
}

std::string Camera::Validate() const {
    // The projection divides by tan(fieldOfView / 2) and by farClip - nearClip, and the depth
    // buffer by nearClip.
    if (!(fieldOfView > 0 && fieldOfView < 180))
        return "fieldOfView must lie between 0 and 180 degrees, both left out";
    if (!(nearClip > 0) || !std::isfinite(nearClip)) return "nearClip must be a number above 0";
    if (!(farClip > nearClip) || !std::isfinite(farClip))
        return "farClip must be greater than nearClip";
    return {};
}

namespace Quality {
namespace {
struct State {
    int level = 2;
};
}  // namespace
int level(Services& run) {
    return run.Get<State>().level;
}
void SetLevel(Services& run, int l) {
    // With 3 levels, -1 becomes 0 and 7 becomes 2.
    run.Get<State>().level = l < 0 ? 0 : (l >= levelCount() ? levelCount() - 1 : l);
}
int levelCount() {
    return 3;
}
float ParticleShare(int l) {
    static constexpr float kShare[] = {0.4f, 0.7f, 1.0f};
    // The clamp keeps the index inside kShare; the table and the bound 2 have to follow
    // levelCount() if a level is added.
    return kShare[l < 0 ? 0 : (l > 2 ? 2 : l)];
}
}  // namespace Quality

}  // namespace rf
