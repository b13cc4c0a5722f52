// What is drawn over the opaque meshes, blended and without writing depth: the decals (ink
// splats, one batch per texture), then the shadow discs, trail ribbons and particles (soft
// puffs, chips, glowing fire), which need no texture and join the last batch. One draw call a
// batch.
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
    struct Batch {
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

    // A batch of the texture, unless the last one has it.
    void BatchFor(GLuint texture);
    // Sets the last batch's count to the vertices added since it began.
    void CloseBatch();
    // Two triangles a, b, c and a, c, d; uv from (u0, v0) at a to (u1, v1) at c.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, ColorRGBA col, float shape, float additive,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

    GLuint program_ = 0;
    GLint uViewProj_ = -1, uTexture_ = -1;
    Stream stream_;
    // Scratch lists kept between frames.
    std::vector<Vertex> verts_;
    std::vector<Batch> batches_;
};

}  // namespace rf::gl
