// What the GL renderer did in the frame it drew last (GlRenderer::stats): each pass adds its
// draw calls, meshes and uploads.
#pragma once

namespace rf::gl {

struct FrameStats {
    int sceneCalls = 0;  // draw calls of the 3D part
    int uiCalls = 0;     // draw calls of the widgets
    int instances = 0;   // meshes drawn
    int culled = 0;      // meshes left out, wholly outside the view or past the fog's end
    int uploads = 0;     // meshes and textures sent to the GPU this frame
};

}  // namespace rf::gl
