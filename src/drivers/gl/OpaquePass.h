// The opaque meshes (lit, glossy and unlit), drawn first: those that may show, instanced by
// mesh, shading and handedness (one draw call each, whatever the number of copies), nearest
// to the camera first within a call, closed meshes with their insides culled. Lit by a
// sky-to-ground ambient and a key light, fading far off into the background's gradient.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/gl/FrameStats.h"
#include "drivers/gl/GlApi.h"
#include "drivers/gl/GlObjects.h"
#include "drivers/gl/GpuCache.h"
#include "platform/DrawList.h"

namespace rf::gl {

class OpaquePass {
public:
    OpaquePass() = default;
    OpaquePass(const OpaquePass&) = delete;
    OpaquePass& operator=(const OpaquePass&) = delete;
    ~OpaquePass();

    // False with err set when the program does not build (es: OpenGL ES).
    bool Init(bool es, std::string& err);

    // vp: the camera's projection times view; bottom and top: the background's colours, which
    // tint the ambient and the fog.
    void Draw(const DrawList& l, const Mat4& vp, ColorRGBA bottom, ColorRGBA top, GpuCache& cache,
              FrameStats& st);

private:
    struct Instance {
        float world[16];
        float color[4];
    };
    // The instances of one draw call: opaque_[first, first + count).
    struct Group {
        uint64_t meshId;
        Shading shading;
        bool mirrored;  // the world matrices turn the mesh inside out
        size_t first, count;
    };

    // The meshes that may show into opaque_; those wholly outside the view count as culled.
    void CollectVisible(const DrawList& l, const Mat4& vp, FrameStats& st);
    // Instances of one mesh, shading and handedness next to each other, nearest first.
    void SortIntoCalls(const DrawList& l);
    // The instance data of opaque_ in their order, cut into groups, and sent to the GPU.
    void PackInstances(const DrawList& l, FrameStats& st);
    void SetLight(const DrawList& l, const Mat4& vp, ColorRGBA bottom, ColorRGBA top);
    void DrawGroups(const Mat4& vp, GpuCache& cache, FrameStats& st);

    GLuint program_ = 0;
    GLint uViewProj_ = -1, uCamera_ = -1, uKeyDir_ = -1, uSky_ = -1, uGround_ = -1, uFog_ = -1,
          uFogBottom_ = -1, uFogTop_ = -1, uViewportHeight_ = -1, uGlossy_ = -1;
    StreamBuffer instanceBuffer_;

    // Scratch lists kept between frames.
    std::vector<const DrawMesh*> opaque_;
    // By index in the draw list: squared distance to the camera, and whether the world matrix
    // mirrors.
    std::vector<float> depths_;
    std::vector<char> mirrors_;
    std::vector<Instance> instances_;
    std::vector<Group> groups_;
};

}  // namespace rf::gl
