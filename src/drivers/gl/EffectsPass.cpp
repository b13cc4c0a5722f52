/*
 * Turns a frame's decals, shadows, trails and particles into triangles in world space, all in one
 * vertex list, with a second list of batches that each name a shader variant, a texture and a run
 * of those vertices. Draw fills both lists in the order things are blended, because nothing here
 * writes depth to sort them out later, and Submit uploads the vertices once and walks the batches.
 * A batch has to be opened before its vertices are added and closed before Submit, since its count
 * is only set on closing. Init must have succeeded before Draw is called.
 */
#include "drivers/gl/EffectsPass.h"

#include <cmath>
#include <cstring>

#include "drivers/gl/GlShaders.h"
#include "platform/Render.h"

namespace rf::gl {
namespace {

// What the effect shader draws of a vertex's quad.
enum Shape { kSoft = 0, kRibbon = 1, kChip = 2, kShadow = 3, kDecal = 4 };

// How much of a glowing particle's light adds to what is behind (1 all, 0 it covers).
constexpr float kGlowAdd = 0.6f;

// A particle whose colour's alpha is below this adds less than half a level of 255 anywhere.
constexpr float kFaintest = 0.5f / 255;

// The corners of the octagon around the unit circle (its sides touch the circle), from the
// right, anticlockwise: 17 % fewer pixels than the square around it.
struct OctagonCorners {
    float x[8], y[8];
    OctagonCorners() {
        // The middle of a side lies cos(pi/8) = 0.924 of the way out to a corner, so corners at 1
        // / 0.924 = 1.082 put the sides on the unit circle. The first corner comes out at (1,
        // 0.414).
        const float reach = 1 / std::cos(kPi / 8);
        for (int i = 0; i < 8; ++i) {
            x[i] = reach * std::cos(kPi / 8 + i * kPi / 4);
            y[i] = reach * std::sin(kPi / 8 + i * kPi / 4);
        }
    }
};
const OctagonCorners kOctagon;

// The defines of each kind's shader variant (EffectsPass::Kind's order).
const char* const kDefines[] = {"#define DECAL 1\n", "#define SHADOW 1\n", "#define RIBBON 1\n",
                                ""};

}  // namespace

EffectsPass::~EffectsPass() {
    // Init stops at the first variant that fails, which leaves the entries after it 0.
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
}

bool EffectsPass::Init(bool es, std::string& err) {
    // The same two sources are compiled once per kind with different defines. Uniform locations
    // belong to one program, so each variant looks up its own.
    for (int k = 0; k < kKinds; ++k) {
        GLuint& p = programs_[k];
        if (!(p = LinkProgram(kEffectVertex, kEffectFragment, es, err, kDefines[k]))) return false;
        uViewProj_[k] = glGetUniformLocation(p, "uViewProj");
        uTexture_[k] = glGetUniformLocation(p, "uTexture");
    }
    // Create leaves the vertex array and its buffer bound, and the attributes below are recorded
    // against both, so it has to come first.
    stream_.Create();
    Attrib(0, 3, sizeof(Vertex), offsetof(Vertex, pos));
    Attrib(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
    Attrib(2, 4, sizeof(Vertex), offsetof(Vertex, color));
    Attrib(3, 2, sizeof(Vertex), offsetof(Vertex, mode));
    glBindVertexArray(0);
    return true;
}

void EffectsPass::Draw(const DrawList& l, const Mat4& vp, GpuCache& cache, FrameStats& st) {
    verts_.clear();
    batches_.clear();
    AddDecals(l, Shading::Transparent, cache, st);
    // Opened even when the list has no shadows; the batch then closes with a count of 0 and Submit
    // skips it. The same goes for ribbons and particles.
    BatchFor(kShadows, cache.white());
    AddShadows(l);
    BatchFor(kRibbons, cache.white());
    AddTrails(l);
    BatchFor(kParticles, cache.white());
    AddParticles(l);
    CloseBatch();
    // Ghosts come last because they ignore depth and would otherwise be painted over by the
    // effects.
    AddDecals(l, Shading::Ghost, cache, st);
    if (verts_.empty()) return;
    Submit(vp, st);
}

void EffectsPass::BatchFor(Kind kind, GLuint texture) {
    // Looks at the last batch only: decals with textures A, A, B, A make three batches, since
    // joining the last A to the first would change the blending order and break the unbroken run
    // of vertices.
    if (!batches_.empty() && batches_.back().kind == kind && batches_.back().texture == texture)
        return;
    CloseBatch();
    batches_.push_back({kind, texture, verts_.size(), 0});
}

void EffectsPass::CloseBatch() {
    // Counts from the batch's first vertex, so closing twice does no harm: a batch begun at vertex
    // 48 with 72 in the list gets 24 either way.
    if (!batches_.empty()) batches_.back().count = verts_.size() - batches_.back().first;
}

void EffectsPass::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, ColorRGBA col, float shape, float additive,
                       float u0, float v0, float u1, float v1) {
    Vertex va{{a.x, a.y, a.z}, {u0, v0}, {col.r, col.g, col.b, col.a}, {shape, additive}};
    Vertex vb = va, vc = va, vd = va;
    // Copies 12 bytes straight from the Vec3, which relies on it starting with x, y and z as
    // floats.
    std::memcpy(vb.pos, &b, sizeof vb.pos);
    vb.uv[0] = u1;
    std::memcpy(vc.pos, &c, sizeof vc.pos);
    vc.uv[0] = u1;
    vc.uv[1] = v1;
    std::memcpy(vd.pos, &d, sizeof vd.pos);
    vd.uv[1] = v1;
    // Six vertices with two repeated, because the batches are drawn with glDrawArrays and no index
    // buffer.
    verts_.insert(verts_.end(), {va, vb, vc, va, vc, vd});
}

void EffectsPass::Octagon(Vec3 c, Vec3 r, Vec3 u, ColorRGBA col, float shape, float additive) {
    Vertex corner[8];
    for (int i = 0; i < 8; ++i) {
        float x = kOctagon.x[i], y = kOctagon.y[i];
        Vec3 p = c + r * x + u * y;
        // No corner's x or y goes beyond 1 in size, so the uv stays within 0 to 1: the first
        // corner (1, 0.414) gets (1, 0.707).
        corner[i] = {{p.x, p.y, p.z},
                     {(x + 1) * 0.5f, (y + 1) * 0.5f},
                     {col.r, col.g, col.b, col.a},
                     {shape, additive}};
    }
    // A fan from corner 0, with i from 1 to 6: six triangles, 18 vertices.
    for (int i = 1; i + 1 < 8; ++i)
        verts_.insert(verts_.end(), {corner[0], corner[i], corner[i + 1]});
}

void EffectsPass::AddDecals(const DrawList& l, Shading shading, GpuCache& cache, FrameStats& st) {
    // In world space, one batch per texture.
    for (const DrawMesh& m : l.meshes) {
        if (m.shading != shading || !m.mesh) continue;
        GLuint texture = cache.TextureFor(m.texture, m.textureId, m.textureRevision, st);
        if (shading == Shading::Ghost) {  // each in a batch of its own, drawn over all
            // The batch before needs its count now, as BatchFor is bypassed here and would
            // otherwise have set it.
            CloseBatch();
            batches_.push_back({kDecals, texture, verts_.size(), 0, true});
        } else {
            BatchFor(kDecals, texture);
        }
        const Mesh& mesh = *m.mesh;
        for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
            for (int k = 0; k < 3; ++k) {
                size_t vi = static_cast<size_t>(mesh.triangles[i + k]);
                if (vi >= mesh.vertices.size()) continue;
                Vec3 p = m.world.MultiplyPoint3x4(mesh.vertices[vi]);
                Vec2 uv = vi < mesh.uv.size() ? mesh.uv[vi] : Vec2{};
                verts_.push_back({{p.x, p.y, p.z},
                                  {uv.x, uv.y},
                                  {m.color.r, m.color.g, m.color.b, m.color.a},
                                  {static_cast<float>(kDecal), 0}});
            }
    }
    CloseBatch();
}

void EffectsPass::AddShadows(const DrawList& l) {
    for (const DrawShadow& s : l.shadows) {
        if (s.opacity < kFaintest) continue;
        // The disc lies flat, spanned by the x and z axes, and is black with the opacity as its
        // alpha.
        Octagon(s.center, {s.radius, 0, 0}, {0, 0, s.radius}, {0, 0, 0, s.opacity}, kShadow, 0);
    }
}

void EffectsPass::AddTrails(const DrawList& l) {
    Vec3 cam = l.camera.position;
    for (const DrawTrail& t : l.trails) {
        uint32_t n = t.pointCount;
        // One point gives no direction to draw along, and a run reaching past the shared point
        // list is left out whole, before its first point is addressed.
        if (n < 2 || t.firstPoint + n > l.trailPoints.size()) continue;
        const Vec3* p = &l.trailPoints[t.firstPoint];
        // Newest point last: width and colour fade towards the oldest. A ribbon facing the
        // camera, across the trail.
        auto side = [&](uint32_t i) {
            // The direction at a point runs from its neighbour before to its neighbour after; at
            // either end the point itself stands in for the missing one.
            Vec3 a = p[i > 0 ? i - 1 : 0], b = p[i + 1 < n ? i + 1 : n - 1];
            Vec3 s = Normalize(Cross(b - a, cam - p[i]));
            // With 5 points and a width of 0.4, the middle one (i = 2) gets f = 0.5 and half a
            // width of 0.1, while the oldest gets 0, so the tail ends in a point. At least two
            // points keep the divisor above 0.
            float f = static_cast<float>(i) / static_cast<float>(n - 1);
            return s * (t.width * 0.5f * f);
        };
        // A flame's ribbon adds light as glowing particles do.
        const float add = t.additive ? kGlowAdd : 0.0f;
        auto vertex = [add](Vec3 q, float u, float v, ColorRGBA c) {
            return Vertex{{q.x, q.y, q.z}, {u, v}, {c.r, c.g, c.b, c.a}, {kRibbon, add}};
        };
        for (uint32_t i = 0; i + 1 < n; ++i) {
            float f0 = static_cast<float>(i) / static_cast<float>(n - 1);
            float f1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            // Neighbouring segments ask for the same side at the point they share, so their edges
            // meet without a gap.
            Vec3 s0 = side(i), s1 = side(i + 1);
            ColorRGBA c0 = Lerp(t.endColor, t.startColor, f0),
                      c1 = Lerp(t.endColor, t.startColor, f1);
            Vertex v[4] = {vertex(p[i] - s0, f0, 0, c0), vertex(p[i] + s0, f0, 1, c0),
                           vertex(p[i + 1] + s1, f1, 1, c1), vertex(p[i + 1] - s1, f1, 0, c1)};
            verts_.insert(verts_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }
}

void EffectsPass::AddParticles(const DrawList& l) {
    // Billboards face the camera: its right and up axes are the view matrix's rows.
    const Mat4& view = l.camera.view;
    Vec3 right{view.m[0][0], view.m[1][0], view.m[2][0]};
    Vec3 up{view.m[0][1], view.m[1][1], view.m[2][1]};
    for (size_t i = 0; i < l.particles.size(); ++i) {
        const DrawParticle& q = l.particles[i];
        if (q.color.a < kFaintest || q.size <= 0) continue;
        float h = q.size * 0.5f;
        Vec3 r = right * h, u = up * h;
        if (q.shard) {  // chips turn, each its own way
            // The angle depends on the place in the list and on the height, so chips differ from
            // each other and each one turns as it rises or falls.
            float a = static_cast<float>(i) * 2.39996f + q.position.y * 9.0f;
            // Both axes are computed from the unturned r and u before either is overwritten; u is
            // then shortened, making the chip a flat rectangle.
            Vec3 r2 = r * std::cos(a) + u * std::sin(a), u2 = u * std::cos(a) - r * std::sin(a);
            r = r2;
            u = u2 * 0.6f;
        }
        Vec3 c = q.position;
        // Glowing particles half add and half cover, so fire stays orange over light
        // backgrounds.
        float additive = q.additive ? kGlowAdd : 0.0f;
        if (q.shard)
            Quad(c - r - u, c + r - u, c + r + u, c - r + u, q.color, kChip, additive);
        else
            Octagon(c, r, u, q.color, kSoft, additive);
    }
}

void EffectsPass::Submit(const Mat4& vp, FrameStats& st) {
    stream_.Upload(verts_.data(), verts_.size() * sizeof(Vertex));
    // Uniform values are kept per program and set on the one in use, so each variant is given its
    // own copies before any batch is drawn.
    for (int k = 0; k < kKinds; ++k) {
        glUseProgram(programs_[k]);
        glUniformMatrix4fv(uViewProj_[k], 1, GL_FALSE, &vp.m[0][0]);
        glUniform1i(uTexture_[k], 0);
    }
    glEnable(GL_BLEND);
    // The result is the source plus (1 - source alpha) times what is behind. With premultiplied
    // colour, lower alpha means more adding and less covering, so one blend function serves smoke
    // and fire alike.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the triangles towards the viewer in depth, so a decal lying on a
    // surface passes the depth test instead of flickering against it.
    glPolygonOffset(-1, -2);
    glBindVertexArray(stream_.vao);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        if (!b.count) continue;
        glUseProgram(programs_[b.kind]);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // Switched back on right after the draw, as the batches that follow still have to be
        // hidden by nearer meshes.
        if (b.overAll) glDisable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        if (b.overAll) glEnable(GL_DEPTH_TEST);
        ++st.sceneCalls;
    }
    // Blending is left on; DrawImage switches it off for itself.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace rf::gl
