// The OpenGL render server: draws draw lists with OpenGL 3.3 core (or OpenGL ES 3.0 in the
// browser) and owns every GPU object. It draws into the context that is current when it is
// made and when Draw runs; the window backend makes that context. No window code here.
//
// Per frame: the opaque meshes instanced by mesh (one call per mesh, whatever the number of
// copies, nearest first within a call), the background gradient behind them, decals and
// effects in one batch, then the widgets in one batch per sprite texture. The 3D part renders
// at the quality level's resolution share and multisampling and is scaled up; widgets always
// render at full resolution.
//
// This class composes the parts, each in a file of its own: the passes (OpaquePass,
// FullScreenPass, EffectsPass, WidgetPass with TextDrawer), where the 3D part renders
// (SceneTarget), the frame standing for a window larger than the drawing (WindowFrame) and
// the GPU copies of meshes and textures kept between frames (GpuCache).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/gl/FrameStats.h"
#include "platform/DrawList.h"

namespace rf::gl {

// What a quality level (DrawList::qualityLevel, 0 lowest) changes in the renderer.
struct QualitySettings {
    float resolutionScale = 1;  // share of the window's pixels the 3D part renders at
    int samples = 0;            // multisampling of the 3D part (0: none)
    float particleShare = 1;    // share of particles emitted (applied by the draw list builder)
};
// pixelRatio: window pixels per layout pixel (a phone's device pixel ratio, 1 on the desktop).
// Above kSceneDensity the 3D part renders at that many pixels per layout pixel, without
// multisampling, and is scaled up: pixels that small hide the steps and the scene costs less
// than half. Widgets keep every pixel.
QualitySettings QualityFor(int level, float pixelRatio = 1);
constexpr float kSceneDensity = 2;
// "level 2 (3D at 100 % resolution, 4x multisampling, 100 % of the particles)", for --help and
// the log.
std::string DescribeQuality(int level, float pixelRatio = 1);

// Largest drawing the game makes a side, pixels. A window beyond it (a 20000 x 20000 window
// would take gigabytes and seconds a frame) gets the game drawn at most this size and scaled
// up over it; screenshots are of the drawing.
constexpr int kMaxDrawableSide = 8192;
// The game's drawing for a window of windowW x windowH pixels: the window's size, or that
// size scaled down, aspect kept, until its longer side is maxSide.
void FitDrawable(int windowW, int windowH, int maxSide, int& w, int& h);

class GlRenderer : public RenderServer {
public:
    // fontFiles: TrueType files for FontFace::Bold and FontFace::Regular, in that order.
    // es: the context speaks OpenGL ES (the shaders get the ES first lines).
    GlRenderer(std::vector<std::string> fontFiles, bool es);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Empty when the renderer is ready; otherwise what failed (a shader, a font).
    const std::string& error() const { return error_; }

    void Draw(const DrawList& list) override;

    // Window pixels per layout pixel (see QualityFor); the window backend sets it when the
    // screen's density is known or changes.
    void SetPixelRatio(float ratio) { pixelRatio_ = ratio > 0 ? ratio : 1; }
    float pixelRatio() const { return pixelRatio_; }
    // The share of the quality level's resolution the 3D part renders at, a side (0 to 1;
    // DynamicResolution chooses it in a window). Widgets keep the window's every pixel.
    void SetSceneScale(float scale) { sceneScale_ = scale > 0 && scale < 1 ? scale : 1; }
    float sceneScale() const { return sceneScale_; }
    // The window's framebuffer has no depth buffer (a WebGL context made without one, which
    // spares the browser clearing and keeping it): the 3D part always renders into its own.
    void SetWindowHasDepth(bool has) { windowDepth_ = has; }

    // The window's drawable size, pixels. A draw list smaller than the window (FitDrawable)
    // is drawn at its own size and scaled over the whole window.
    void SetWindowSize(int width, int height) { windowW_ = width, windowH_ = height; }
    // kMaxDrawableSide, or less where the context's limits (viewport, renderbuffer, texture
    // size) are smaller.
    int maxDrawableSide() const;

    // The frame just drawn, read back at the draw list's size (call before the swap): width x
    // height RGBA pixels, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // Waits until the GPU has done all the work handed to it (benchmarks time the CPU apart).
    void Finish() const;

    const FrameStats& stats() const { return stats_; }
    // The GL renderer and version strings of the context.
    std::string contextInfo() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    FrameStats stats_;
    int width_ = 0, height_ = 0;
    int windowW_ = 0, windowH_ = 0;
    float pixelRatio_ = 1;
    float sceneScale_ = 1;
    bool windowDepth_ = true;
};

}  // namespace rf::gl
