// Where the 3D part renders: the window's framebuffer when it is drawn at full size, without
// multisampling, into a window with a depth buffer; otherwise framebuffers of its own at the
// quality level's share of the window (multisampled and resolved when asked), put on the
// window afterwards.
#pragma once

#include "drivers/gl/FullScreenPass.h"
#include "drivers/gl/GlApi.h"

namespace rf::gl {

class SceneTarget {
public:
    SceneTarget() = default;
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;
    ~SceneTarget();

    // es: OpenGL ES, where a multisampled image is always resolved before it is scaled.
    void Init(bool es);

    // Binds the framebuffer the 3D part draws into for a window of w x h pixels: scale is the
    // share of each side it renders at, samples its multisampling (up to the context's, and
    // within kMaxSamples), windowDepth whether the window's framebuffer has a depth buffer.
    // window is the framebuffer that stands for the window (WindowFrame); it is used itself
    // when it is the window's own (0) with a depth buffer and nothing is scaled or multisampled.
    void Bind(int w, int h, float scale, int samples, bool windowDepth, GLuint window);
    // Whether the bound target is an image of the 3D part's own that Finish draws over the
    // background (cleared transparent, the gradient then costs no pass of its own); otherwise
    // the 3D part draws its background itself (into the window, or into a multisampled image
    // resolved straight onto it).
    bool composites() const { return sceneFbo_ && image_; }
    // Puts the 3D part on the window's framebuffer, scaled up when it is smaller, over the
    // background gradient from bottom to top when it composites, and leaves that framebuffer
    // bound. The scaling is a filtered draw rather than a blit, which the browser's software
    // rasteriser (no GPU) ran slower.
    void Finish(int w, int h, FullScreenPass& copy, ColorRGBA bottom, ColorRGBA top);

    // Samples the multisampled image may hold: a 3840 x 2160 screen at 4x. A drawing near the
    // size limit goes without (8192 x 8192 at 4x would take 2 GB).
    static constexpr long long kMaxSamples = 3840LL * 2160 * 4;

private:
    void Free();
    // The colour texture of the bound framebuffer, filtered when it is drawn scaled up.
    void AttachImage(int w, int h);

    bool es_ = false;
    // The 3D part draws into sceneFbo_; a multisampled image is resolved into resolveFbo_;
    // image_, the colour of the one that is not multisampled, is drawn over the window (none
    // when a multisampled image of the window's size is resolved straight into it).
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    GLuint resolveFbo_ = 0, image_ = 0;
    int width_ = 0, height_ = 0, samples_ = -1;
    GLuint window_ = 0;   // the framebuffer standing for the window, of the last Bind
    int maxSamples_ = 0;  // the context's
};

}  // namespace rf::gl
