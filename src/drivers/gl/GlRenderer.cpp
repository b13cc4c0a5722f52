/*
 * Draws a whole frame from a DrawList by running the passes in a fixed order over one shared
 * GpuCache. The 3D part goes into a scene target at a resolution set by the quality level, the
 * pixel ratio and the scene scale; it is then finished onto the window's frame, and the widgets
 * are drawn over it at full size. A failed Init leaves its message in error_, and Draw does
 * nothing from then on. ReadPixels returns the frame drawn last.
 */
#include "drivers/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drivers/gl/EffectsPass.h"
#include "drivers/gl/FullScreenPass.h"
#include "drivers/gl/GlApi.h"
#include "drivers/gl/GpuCache.h"
#include "drivers/gl/OpaquePass.h"
#include "drivers/gl/SceneTarget.h"
#include "drivers/gl/WidgetPass.h"
#include "drivers/gl/WindowFrame.h"
#include "platform/Render.h"

namespace rf::gl {

QualitySettings QualityFor(int level, float pixelRatio) {
    QualitySettings q;
    switch (std::clamp(level, 0, 2)) {
        case 0:
            q = {0.7f, 0, Quality::ParticleShare(0)};
            break;
        case 1:
            q = {0.85f, 2, Quality::ParticleShare(1)};
            break;
        default:
            q = {1.0f, 4, Quality::ParticleShare(2)};
            break;
    }
    // On a dense screen the 3D part is held to kSceneDensity and multisampling is dropped: at
    // twice that density, level 1 goes from 0.85 to 0.425 with 0 samples.
    if (pixelRatio > kSceneDensity) {
        q.resolutionScale *= kSceneDensity / pixelRatio;
        q.samples = 0;
    }
    return q;
}

std::string DescribeQuality(int level, float pixelRatio) {
    QualitySettings q = QualityFor(level, pixelRatio);
    auto pct = [](float f) {
        return std::to_string(static_cast<int>(std::lround(f * 100))) + " %";
    };
    return "level " + std::to_string(std::clamp(level, 0, 2)) + " (3D at " +
           pct(q.resolutionScale) + " resolution, " +
           (q.samples ? std::to_string(q.samples) + "x multisampling" : "no multisampling") + ", " +
           pct(q.particleShare) + " of the particles)";
}

// The passes in their order, over the GPU copies they share.
struct GlRenderer::Impl {
    GpuCache cache;
    WindowFrame frame;
    SceneTarget target;
    OpaquePass opaque;
    FullScreenPass fullScreen;
    EffectsPass effects;
    WidgetPass widgets;
    int maxSide = kMaxDrawableSide;  // or the context's limits, when smaller

    std::string Init(bool es, const std::vector<std::string>& fonts) {
        std::string err;
        // Stops at the first pass that fails, so err holds that pass's message.
        if (!opaque.Init(es, err) || !fullScreen.Init(es, err) || !effects.Init(es, err) ||
            !widgets.Init(es, fonts, err))
            return err;
        cache.Init();
        target.Init(es);
        // The values start at 0 so that a limit the context does not report is passed over below
        // instead of shrinking maxSide to nothing.
        GLint viewport[2] = {0, 0}, renderbuffer = 0, texture = 0;
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
        for (GLint limit : {viewport[0], viewport[1], renderbuffer, texture})
            if (limit > 0) maxSide = std::min(maxSide, static_cast<int>(limit));
        return {};
    }

    // The background's colours: the list's gradient mesh, else its clear colour.
    struct Background {
        ColorRGBA bottom, top;
        bool gradient = false;
    };
    static Background BackgroundOf(const DrawList& l) {
        Background bg{l.clearColor, l.clearColor};
        // With several gradient meshes the last one wins.
        for (const DrawMesh& m : l.meshes)
            if (m.shading == Shading::Gradient) bg = {m.color0, m.color1, true};
        return bg;
    }

    // The 3D part into the bound target: the opaque meshes, the background behind them (unless
    // the target is put on the window over it), then the decals and effects over them.
    void DrawScene(const DrawList& l, const Background& bg, FrameStats& st) {
        const Mat4 vp = l.camera.projection * l.camera.view;
        bool composite = target.composites();
        ColorRGBA b = bg.bottom;
        // A target that is composited starts out transparent, so the background can show wherever
        // nothing is drawn; otherwise the clear colour is itself the background and has to be
        // opaque.
        Clear(composite ? ColorRGBA{0, 0, 0, 0} : ColorRGBA{b.r, b.g, b.b, 1});
        opaque.Draw(l, vp, bg.bottom, bg.top, cache, st);
        // After the opaque meshes, so covered pixels fail the depth test, and before the effects,
        // which blend with what is behind them.
        if (bg.gradient && !composite) fullScreen.DrawGradient(bg.bottom, bg.top, st);
        effects.Draw(l, vp, cache, st);
    }

    // Colour and depth cleared, the depth test on, blending and culling off.
    static void Clear(ColorRGBA color) {
        glClearColor(color.r, color.g, color.b, color.a);
#if RF_GLES
        glClearDepthf(1);
#else
        glClearDepth(1);
#endif
        // glClear obeys the depth mask, so a mask left off would keep the old depths.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // Equal depths have to pass for the gradient, which lies at the cleared depth of 1.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    }
};

GlRenderer::GlRenderer(std::vector<std::string> fontFiles, bool es)
    : impl_(std::make_unique<Impl>()) {
    error_ = impl_->Init(es, fontFiles);
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Draw(const DrawList& l) {
    // Reset ahead of the early return, so a skipped frame reports zeros and not the counts of the
    // one before.
    stats_ = {};
    if (!error_.empty() || l.width <= 0 || l.height <= 0) return;
    Impl& im = *impl_;
    im.cache.BeginFrame();
    width_ = l.width;
    height_ = l.height;
    QualitySettings q = QualityFor(l.qualityLevel, pixelRatio_);
    // The two scales multiply: level 1's 0.85 with a scene scale of 0.8 renders at 0.68 of the
    // size.
    q.resolutionScale *= sceneScale_;
    GLuint window =
        im.frame.Bind(l.width, l.height, std::max(windowW_, l.width), std::max(windowH_, l.height));
    im.target.Bind(l.width, l.height, q.resolutionScale, q.samples, windowDepth_, window);
    Impl::Background bg = Impl::BackgroundOf(l);
    im.DrawScene(l, bg, stats_);
    // Has to come before the widgets, which would otherwise be covered by the 3D image.
    im.target.Finish(l.width, l.height, im.fullScreen, bg.bottom, bg.top);
    im.widgets.Draw(l, l.width, l.height, window, im.cache, stats_);
    im.frame.Present(windowW_, windowH_);
    im.cache.EndFrame();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    // The size is 0 until a frame has been drawn, so there is nothing to read yet.
    if (width_ <= 0 || height_ <= 0) return false;
    width = width_;
    height = height_;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame.target());
    // Four bytes a pixel make every row a multiple of 4, so the rows arrive without padding and
    // fit the buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom up.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in; with a height of 5, rows 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending can leave any alpha in the frame, so the picture is made opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

void GlRenderer::Finish() const {
    glFinish();
}

int GlRenderer::maxDrawableSide() const {
    return impl_->maxSide;
}

void FitDrawable(int windowW, int windowH, int maxSide, int& w, int& h) {
    w = windowW;
    h = windowH;
    int longest = std::max(windowW, windowH);
    // A limit of 0 or less counts as no limit, and a window that fits keeps its exact size.
    if (longest <= maxSide || maxSide <= 0) return;
    double scale = static_cast<double>(maxSide) / longest;
    // A window of 5000 by 2000 with a limit of 4096 is scaled by 0.8192 to 4096 by 1638. The lower
    // bound of 1 keeps a very thin window from rounding to 0.
    w = std::clamp(static_cast<int>(std::lround(windowW * scale)), 1, maxSide);
    h = std::clamp(static_cast<int>(std::lround(windowH * scale)), 1, maxSide);
}

std::string GlRenderer::contextInfo() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        // glGetString returns null on an error, and a std::string must not be built from that.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

}  // namespace rf::gl
