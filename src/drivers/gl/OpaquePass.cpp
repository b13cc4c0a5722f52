#include "drivers/gl/OpaquePass.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "drivers/gl/GlShaders.h"
#include "platform/Render.h"

namespace rf::gl {
namespace {

// Light and look of the scene, in the shader's terms.
constexpr float kKeyDir[3] = {0.36f, 0.82f, -0.45f};  // towards the key light: above, right, front
// Ambient: white from the sky and a soft grey from below, each a little tinted by the
// background at that end, so the rings sit in the level's colours.
constexpr float kSkyTint = 0.25f, kGroundTint = 0.35f;
constexpr float kGroundGrey = 0.55f;

void Put(float* dst, ColorRGBA c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

// The sign of the determinant of the whole matrix (of its upper 3 x 3 when affine): negative
// when it mirrors.
float Det3(const Mat4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}
float Det4(const Mat4& m) {
    float d = 0;
    for (int c = 0; c < 4; ++c) {
        Mat4 minor;  // the 3 x 3 left without column c and row 3, in the top left
        for (int cc = 0, k = 0; cc < 4; ++cc) {
            if (cc == c) continue;
            for (int r = 0; r < 3; ++r) minor.m[k][r] = m.m[cc][r];
            ++k;
        }
        float sign = ((c + 3) % 2 == 0) ? 1.0f : -1.0f;
        d += sign * m.m[c][3] * Det3(minor);
    }
    return d;
}

// The view's six planes from the view-projection matrix (a point p is inside a plane when
// Dot(normal, p) + d >= 0), normals of unit length.
struct Frustum {
    Vec3 normal[6];
    float d[6];
    explicit Frustum(const Mat4& vp) {
        auto row = [&](int r) {
            return std::array<float, 4>{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]};
        };
        std::array<float, 4> w = row(3);
        for (int i = 0; i < 6; ++i) {
            std::array<float, 4> a = row(i / 2);
            float s = (i % 2 == 0) ? 1.0f : -1.0f;
            Vec3 n{w[0] + s * a[0], w[1] + s * a[1], w[2] + s * a[2]};
            float len = Length(n);
            float k = len > 0 ? 1 / len : 0;
            normal[i] = n * k;
            d[i] = (w[3] + s * a[3]) * k;
        }
    }
    // False only when the sphere lies wholly outside one of the planes.
    bool MayShow(Vec3 center, float radius) const {
        for (int i = 0; i < 6; ++i)
            if (Dot(normal[i], center) + d[i] < -radius) return false;
        return true;
    }
};

bool IsOpaque(Shading s) {
    return s == Shading::Lit || s == Shading::Glossy || s == Shading::Unlit;
}

}  // namespace

OpaquePass::~OpaquePass() {
    if (program_) glDeleteProgram(program_);
}

bool OpaquePass::Init(bool es, std::string& err) {
    if (!(program_ = LinkProgram(kMeshVertex, kMeshFragment, es, err))) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uCamera_ = glGetUniformLocation(program_, "uCamera");
    uKeyDir_ = glGetUniformLocation(program_, "uKeyDir");
    uSky_ = glGetUniformLocation(program_, "uSky");
    uGround_ = glGetUniformLocation(program_, "uGround");
    uFog_ = glGetUniformLocation(program_, "uFog");
    uFogBottom_ = glGetUniformLocation(program_, "uFogBottom");
    uFogTop_ = glGetUniformLocation(program_, "uFogTop");
    uViewportHeight_ = glGetUniformLocation(program_, "uViewportHeight");
    uGlossy_ = glGetUniformLocation(program_, "uGlossy");
    instanceBuffer_.Create();
    return true;
}

void OpaquePass::Draw(const DrawList& l, const Mat4& vp, ColorRGBA bottom, ColorRGBA top,
                      GpuCache& cache, FrameStats& st) {
    CollectVisible(l, vp, st);
    if (opaque_.empty()) return;
    SortIntoCalls(l);
    PackInstances(l, st);
    glUseProgram(program_);
    SetLight(l, vp, bottom, top);
    DrawGroups(vp, cache, st);
}

void OpaquePass::CollectVisible(const DrawList& l, const Mat4& vp, FrameStats& st) {
    opaque_.clear();
    // Meshes wholly outside the view are left out: the tower's storeys below the screen and
    // the segments that flew off would cost their vertices for nothing. So are those wholly
    // past the fog's end, which would only draw the background over the background: the lower
    // storeys of a tall tower.
    const Frustum view(vp);
    const Vec3 eye = l.camera.position;
    for (const DrawMesh& m : l.meshes) {
        if (!m.mesh || !IsOpaque(m.shading)) continue;
        const Bounds& b = m.mesh->bounds();
        float scale = std::max({Length(m.world.GetColumn3(0)), Length(m.world.GetColumn3(1)),
                                Length(m.world.GetColumn3(2))});
        Vec3 center = m.world.MultiplyPoint3x4(b.center);
        float radius = Length(b.extents) * scale;
        if (view.MayShow(center, radius) && Length(center - eye) - radius < l.camera.fogEnd)
            opaque_.push_back(&m);
        else
            ++st.culled;
    }
}

void OpaquePass::SortIntoCalls(const DrawList& l) {
    // Nearest to the camera first within a call, so the depth test skips the hidden pixels of
    // the ones behind before they are shaded.
    Vec3 eye = l.camera.position;
    depths_.resize(l.meshes.size());
    mirrors_.resize(l.meshes.size());
    auto at = [&](const DrawMesh* m) { return static_cast<size_t>(m - l.meshes.data()); };
    for (const DrawMesh* m : opaque_) {
        size_t i = at(m);
        Vec3 d = m->world.MultiplyPoint3x4(m->mesh->bounds().center) - eye;
        depths_[i] = Dot(d, d);
        mirrors_[i] = Det3(m->world) < 0;
    }
    std::stable_sort(opaque_.begin(), opaque_.end(), [&](const DrawMesh* a, const DrawMesh* b) {
        if (a->shading != b->shading) return a->shading < b->shading;
        if (a->meshId != b->meshId) return a->meshId < b->meshId;
        if (mirrors_[at(a)] != mirrors_[at(b)]) return mirrors_[at(a)] < mirrors_[at(b)];
        return depths_[at(a)] < depths_[at(b)];
    });
}

void OpaquePass::PackInstances(const DrawList& l, FrameStats& st) {
    instances_.resize(opaque_.size());
    groups_.clear();
    for (size_t i = 0; i < opaque_.size(); ++i) {
        const DrawMesh& m = *opaque_[i];
        std::memcpy(instances_[i].world, m.world.m, sizeof instances_[i].world);
        Put(instances_[i].color, m.color);
        bool mirrored = mirrors_[static_cast<size_t>(&m - l.meshes.data())];
        if (groups_.empty() || groups_.back().meshId != m.meshId ||
            groups_.back().shading != m.shading || groups_.back().mirrored != mirrored)
            groups_.push_back({m.meshId, m.shading, mirrored, i, 0});
        ++groups_.back().count;
    }
    st.instances += static_cast<int>(opaque_.size());
    instanceBuffer_.Upload(instances_.data(), instances_.size() * sizeof(Instance));
}

void OpaquePass::SetLight(const DrawList& l, const Mat4& vp, ColorRGBA bottom, ColorRGBA top) {
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &vp.m[0][0]);
    Vec3 cam = l.camera.position;
    glUniform3f(uCamera_, cam.x, cam.y, cam.z);
    Vec3 key = Normalize({kKeyDir[0], kKeyDir[1], kKeyDir[2]});
    glUniform3f(uKeyDir_, key.x, key.y, key.z);
    ColorRGBA sky = Lerp(ColorRGBA::white(), top, kSkyTint);
    ColorRGBA ground = Lerp({kGroundGrey, kGroundGrey, kGroundGrey, 1}, bottom, kGroundTint);
    glUniform3f(uSky_, sky.r, sky.g, sky.b);
    glUniform3f(uGround_, ground.r, ground.g, ground.b);
    glUniform2f(uFog_, l.camera.fogStart, l.camera.fogEnd);
    glUniform3f(uFogBottom_, bottom.r, bottom.g, bottom.b);
    glUniform3f(uFogTop_, top.r, top.g, top.b);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform1f(uViewportHeight_, static_cast<float>(std::max(1, viewport[3])));
}

void OpaquePass::DrawGroups(const Mat4& vp, GpuCache& cache, FrameStats& st) {
    // A closed mesh shows only its outside. Seen through the camera's projection, which may
    // mirror, its outside winds the way it does in the mesh, or the other way when the mesh's
    // winding, the projection and the world matrices together mirror.
    // OpenGL's own projection mirrors (its determinant is negative).
    bool projectionMirrors = Det4(vp) > 0;
    for (const Group& g : groups_) {
        const GpuCache::GpuMesh& gm = cache.MeshFor(*opaque_[g.first], st);
        if (gm.indexCount == 0) continue;
        if (gm.winding) {
            bool outsideCcw = ((gm.winding > 0) != projectionMirrors) != g.mirrored;
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(outsideCcw ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glUniform1f(uGlossy_, g.shading == Shading::Glossy ? 1.0f : 0.0f);
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.vbo);
        size_t base = g.first * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            Attrib(static_cast<GLuint>(2 + c), 4, sizeof(Instance),
                   base + offsetof(Instance, world) + c * 16, 1);
        Attrib(6, 4, sizeof(Instance), base + offsetof(Instance, color), 1);
        glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.count));
        ++st.sceneCalls;
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace rf::gl
