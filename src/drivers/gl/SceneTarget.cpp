/*
 * Gives the 3D part somewhere to draw, then brings its picture to the window. Bind picks the route
 * for the frame and builds framebuffers only when the render size or sample count changes; Finish
 * tells the route from which of sceneFbo_, resolveFbo_ and image_ are nonzero. Init comes first,
 * with the context current, because maxSamples_ starts at 0 and would rule out multisampling.
 */
#include "drivers/gl/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "drivers/gl/GlObjects.h"

namespace rf::gl {

SceneTarget::~SceneTarget() {
    Free();
}

void SceneTarget::Init(bool es) {
    es_ = es;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
}

// GL ignores the name 0 in its delete calls, so this also works on a partly built set or after an
// earlier Free.
void SceneTarget::Free() {
    GLuint fbos[] = {sceneFbo_, resolveFbo_};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {sceneColor_, sceneDepth_};
    glDeleteRenderbuffers(2, rbs);
    glDeleteTextures(1, &image_);
    sceneFbo_ = resolveFbo_ = sceneColor_ = sceneDepth_ = image_ = 0;
    // Bind asks for at least 1 x 1, so a size of 0 matches no request and the next one for
    // framebuffers of its own builds them.
    width_ = height_ = 0;
    samples_ = -1;
}

void SceneTarget::Bind(int w, int h, float scale, int samples, bool windowDepth, GLuint window) {
    window_ = window;
    int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
    int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
    // Halved until the image fits the budget of 33,177,600 samples: 5120 x 2880 at 4 would take
    // 58,982,400, at 2 it takes 29,491,200, so 2 is used.
    samples = std::min(samples, maxSamples_);
    while (samples > 0 && static_cast<long long>(sw) * sh * samples > kMaxSamples) samples /= 2;
    if (samples == 1) samples = 0;
    if (sw == w && sh == h && samples == 0 && windowDepth && window == 0) {
        // With sceneFbo_ back at 0, composites() is false and Finish returns at once.
        if (sceneFbo_) Free();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        return;
    }
    if (sw != width_ || sh != height_ || samples != samples_) {
        Free();
        width_ = sw;
        height_ = sh;
        samples_ = samples;
        glGenFramebuffers(1, &sceneFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        if (samples == 0) {
            AttachImage(sw, sh);
        } else {
            glGenRenderbuffers(1, &sceneColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      sceneColor_);
        }
        glGenRenderbuffers(1, &sceneDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        // The attachments of a framebuffer need matching sample counts; 0 gives plain storage to
        // go with the texture.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw, sh);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth_);
        // A multisampled image is resolved at its own size before it is scaled; on OpenGL ES
        // (WebGL2) always, since there the window's framebuffer may differ in format (RGB8
        // against RGBA8), which a blit from a multisampled image refuses.
        if (samples > 0 && (sw != w || sh != h || es_)) {
            glGenFramebuffers(1, &resolveFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            AttachImage(sw, sh);
        }
    }
    // Building may have left resolveFbo_ bound, and a reused set has not been bound yet.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, sw, sh);
}

void SceneTarget::AttachImage(int w, int h) {
    glGenTextures(1, &image_);
    glBindTexture(GL_TEXTURE_2D, image_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    SetSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image_, 0);
}

void SceneTarget::Finish(int w, int h, FullScreenPass& copy, ColorRGBA bottom, ColorRGBA top) {
    if (!sceneFbo_) return;
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Both rectangles are the same, as OpenGL ES demands of a blit that resolves samples.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (!image_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, window_);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, window_);
    glViewport(0, 0, w, h);
    copy.DrawImage(image_, bottom, top);
}

}  // namespace rf::gl
