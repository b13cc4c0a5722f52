// What is drawn over the opaque meshes, blended and without writing depth: the decals (ink
// splats, one batch per texture), then the shadow discs, the trail ribbons and the particles
// (soft puffs, chips, glowing fire), a batch each with a shader variant of its own (a software
// rasteriser pays for every branch of a shader at every pixel). Round shapes are octagons
// around their disc rather than squares, and particles too faint to show are left out, so
// fewer pixels are shaded for nothing. One draw call a batch.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "drivers/gl/FrameStats.h"
#include "drivers/gl/GlApi.h"
#include "drivers/gl/GlObjects.h"
#include "drivers/gl/GpuCache.h"
#include "platform/DrawList.h"

namespace rf::gl {

class EffectsPass {
public:
    EffectsPass() = default;
    EffectsPass(const EffectsPass&) = delete;
    EffectsPass& operator=(const EffectsPass&) = delete;
    ~EffectsPass();

    // False with err set when the program does not build (es: OpenGL ES).
    bool Init(bool es, std::string& err);

    // vp: the camera's projection times view.
    void Draw(const DrawList& l, const Mat4& vp, GpuCache& cache, FrameStats& st);

private:
    struct Vertex {
        float pos[3];
        float uv[2];
        float color[4];  // straight; the shader premultiplies
        float mode[2];   // Shape, and the share of the light added rather than covering
    };
    // The shader variants, by what they draw.
    enum Kind { kDecals, kShadows, kRibbons, kParticles, kKinds };
    struct Batch {
        Kind kind;
        GLuint texture;
        size_t first, count;   // vertices
        bool overAll = false;  // drawn without the depth test (a ghost seen through the rings)
    };

    // The meshes of one shading, Transparent or Ghost, in world space.
    void AddDecals(const DrawList& l, Shading shading, GpuCache& cache, FrameStats& st);
    void AddShadows(const DrawList& l);
    void AddTrails(const DrawList& l);
    void AddParticles(const DrawList& l);
    void Submit(const Mat4& vp, FrameStats& st);

    // A batch of the kind and texture, unless the last one is of both.
    void BatchFor(Kind kind, GLuint texture);
    // Sets the last batch's count to the vertices added since it began.
    void CloseBatch();
    // Two triangles a, b, c and a, c, d; uv from (u0, v0) at a to (u1, v1) at c.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, ColorRGBA col, float shape, float additive,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    // The octagon around the disc of centre c and radii r and u (its uv 0 to 1 across the
    // disc), as six triangles.
    void Octagon(Vec3 c, Vec3 r, Vec3 u, ColorRGBA col, float shape, float additive);

    GLuint programs_[kKinds] = {};
    GLint uViewProj_[kKinds] = {}, uTexture_[kKinds] = {};
    Stream stream_;
    // Scratch lists kept between frames.
    std::vector<Vertex> verts_;
    std::vector<Batch> batches_;
};

}  // namespace rf::gl
