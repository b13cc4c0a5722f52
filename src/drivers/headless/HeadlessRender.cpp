/*
 * Reduces a draw list to one 64-bit number without drawing anything. HashDrawList feeds the fields
 * one after another into a Hasher, whose result depends on their order, and HeadlessRender::Draw
 * keeps the latest hash and counts the frames. Adding, dropping or reordering a field, or changing
 * the rounding, therefore changes the hashes that tests have pinned.
 */
#include "drivers/headless/HeadlessRender.h"

#include <cmath>

#include "platform/Render.h"

namespace rf {
namespace {

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        // Xor first, then multiply, as in FNV-1a; the unsigned product wraps at 64 bits by
        // definition.
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void F(float v) {
        // 0.5 becomes 2048, and so does 0.5001. Infinities and NaN share one fixed value, because
        // llround has no defined result for them.
        Int(std::isfinite(v) ? std::llround(static_cast<double>(v) * 4096.0) : INT64_MIN);
    }
    void V(Vec3 v) {
        F(v.x);
        F(v.y);
        F(v.z);
    }
    void C(ColorRGBA c) {
        F(c.r);
        F(c.g);
        F(c.b);
        F(c.a);
    }
    void M(const Mat4& m) {
        for (const auto& col : m.m)
            for (float v : col) F(v);
    }
    void R(const Rect& r) {
        F(r.x);
        F(r.y);
        F(r.width);
        F(r.height);
    }
};

}  // namespace

uint64_t HashDrawList(const DrawList& l) {
    Hasher h;
    h.Int(l.width);
    h.Int(l.height);
    h.C(l.clearColor);
    h.M(l.camera.view);
    h.M(l.camera.projection);
    // The count goes in before the elements, so that the end of one list cannot be mistaken for
    // the start of the next.
    h.Int(static_cast<int64_t>(l.meshes.size()));
    for (const DrawMesh& m : l.meshes) {
        // A missing mesh gives -1, which an empty one (0) cannot. Vertex contents are not read: a
        // change that keeps the counts shows only through meshRevision.
        h.Int(m.mesh ? static_cast<int64_t>(m.mesh->vertices.size()) : -1);
        h.Int(m.mesh ? static_cast<int64_t>(m.mesh->triangles.size()) : -1);
        h.Int(m.meshRevision);
        h.M(m.world);
        h.C(m.color);
        h.C(m.color0);
        h.C(m.color1);
        // Both sizes in one number: 256 x 128 gives 16777344.
        h.Int(m.texture ? m.texture->width * 65536 + m.texture->height : -1);
        h.Int(m.textureRevision);
        h.Int(static_cast<int>(m.shading));
    }
    h.Int(static_cast<int64_t>(l.particles.size()));
    for (const DrawParticle& p : l.particles) {
        h.V(p.position);
        h.F(p.size);
        h.C(p.color);
        h.Int(p.additive * 2 + p.shard);
    }
    h.Int(static_cast<int64_t>(l.trails.size()));
    for (const DrawTrail& t : l.trails) {
        h.Int(t.firstPoint);
        h.Int(t.pointCount);
        h.F(t.width);
        h.C(t.startColor);
        h.C(t.endColor);
    }
    // These need no count of their own as long as each trail's firstPoint and pointCount, hashed
    // above, describe them.
    for (Vec3 p : l.trailPoints) h.V(p);
    h.Int(static_cast<int64_t>(l.shadows.size()));
    for (const DrawShadow& s : l.shadows) {
        h.V(s.center);
        h.F(s.radius);
        h.F(s.opacity);
    }
    h.Int(static_cast<int64_t>(l.widgets.size()));
    for (const DrawWidget& w : l.widgets) {
        h.Int(w.kind);
        h.R(w.rect);
        h.C(w.color);
        h.Int(w.sprite != nullptr);
        h.F(w.cornerRadius);
        h.F(w.fillAmount);
        h.Int(static_cast<int>(w.fillMethod));
        h.Int(w.pressed);
        h.Int(w.firstRun);
        h.Int(w.runCount);
        h.F(w.fontSize);
        h.Int(static_cast<int>(w.align));
        h.Int(static_cast<int>(w.font));
        h.Int(static_cast<int>(w.valign));
    }
    for (const TextRun& r : l.runs) {
        h.Int(r.begin);
        h.Int(r.length);
        h.C(r.color);
    }
    h.Bytes(l.text.data(), l.text.size());
    return h.h;
}

void HeadlessRender::Draw(const DrawList& list) {
    lastHash_ = HashDrawList(list);
    ++frames_;
}

}  // namespace rf
