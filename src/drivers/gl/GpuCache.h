// The GPU copies of the draw list's meshes and textures, kept between frames by id: uploaded
// on first use and again when their revision moves, freed when not drawn for 300 frames
// (splats come and go). Also the 1 x 1 white texture that stands in for no texture.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "drivers/gl/FrameStats.h"
#include "drivers/gl/GlApi.h"
#include "platform/DrawList.h"

namespace rf::gl {

class GpuCache {
public:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;  // positions at attribute 0, normals at 1
        GLsizei indexCount = 0;
        // +1 closed and its outside winds counter-clockwise, -1 closed and wound the other way,
        // 0 open (both sides may show).
        int winding = 0;
        uint32_t revision = 0;
        long lastUsed = 0;  // frame
    };

    GpuCache() = default;
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;
    ~GpuCache();

    // Makes the white texture.
    void Init();

    // Counts the frame the copies are used in.
    void BeginFrame() { ++frame_; }
    // Every 60th frame, frees the copies not drawn for 300 frames.
    void EndFrame();

    const GpuMesh& MeshFor(const DrawMesh& dm, FrameStats& st);
    // The white texture for a texture without a full set of texels.
    GLuint TextureFor(const Texture* t, uint64_t id, uint32_t revision, FrameStats& st);
    GLuint white() const { return white_; }

private:
    static void Free(GpuMesh& m);
    void Evict();

    std::unordered_map<uint64_t, GpuMesh> meshes_;
    struct GpuTexture {
        GLuint tex = 0;
        uint32_t revision = 0;
        long lastUsed = 0;
    };
    std::unordered_map<uint64_t, GpuTexture> textures_;
    GLuint white_ = 0;
    long frame_ = 0;
};

}  // namespace rf::gl
