// The renderer's CPU time for a frame of play at 1080 x 1920: building the draw list from the
// real game scene (60 rings in view, debris, chips, fire, the trail, splats, a HUD) and
// submitting it to the GL renderer, measured apart from the GPU's work (Mesa's llvmpipe here,
// through SDL's offscreen driver); then the whole frame with the GPU's work, and the start of
// the program to its first drawn frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "PlayFrame.h"
#include "ball/EnemyCollision.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "core/Random.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/gl/GlApi.h"
#include "drivers/gl/GlObjects.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/gl/GlShaders.h"
#include "drivers/gl/GlyphAtlas.h"
#include "drivers/headless/HeadlessAudio.h"
#include "drivers/sdl/SdlWindow.h"
#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/DrawList.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"
#include "ui/UISprites.h"

namespace {

using namespace rf;
using namespace rf::bench;

void UseOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/ringfall-bench-xdg-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
}

// The window first (a base made before the frame), so its context exists for the renderer.
struct OffscreenWindow {
    std::unique_ptr<SdlWindow> window;
};

// The frame of play in an offscreen window on Mesa's llvmpipe.
struct RenderedGame : OffscreenWindow, PlayFrame {
    RenderedGame() : PlayFrame(MakeRenderer(window)) {}

    static std::unique_ptr<gl::GlRenderer> MakeRenderer(std::unique_ptr<SdlWindow>& window) {
        UseOffscreenVideo();
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        std::string why;
        window = SdlWindow::Open(o, &why);
        if (!window) {
            std::fprintf(stderr, "no window: %s\n", why.c_str());
            std::exit(1);
        }
        return std::make_unique<gl::GlRenderer>(Fonts(), window->es());
    }
};

void Report(benchmark::State& state, RenderedGame& g) {
    const gl::FrameStats& st = g.renderer->stats();
    state.counters["scene_calls"] = st.sceneCalls;
    state.counters["ui_calls"] = st.uiCalls;
    state.counters["meshes"] = st.instances;
    state.counters["particles"] = static_cast<double>(g.list.particles.size());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["max_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// CPU time to build and submit one frame of play; the game's frame and the GPU's work are
// outside the timing.
void BM_BuildAndSubmit(benchmark::State& state) {
    RenderedGame g;
    for (auto _ : state) {
        state.PauseTiming();
        g.Step();
        g.renderer->Finish();
        state.ResumeTiming();
        g.BuildAndSubmit();
        state.PauseTiming();
        g.renderer->Finish();
        state.ResumeTiming();
    }
    Report(state, g);
}
BENCHMARK(BM_BuildAndSubmit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The draw list alone: what the frame costs the game's thread before any GL call.
void BM_BuildDrawList(benchmark::State& state) {
    RenderedGame g;
    for (auto _ : state) {
        state.PauseTiming();
        g.Step();
        state.ResumeTiming();
        BuildDrawList(*g.scene, kW, kH, g.scene->stepInterpolation(), g.list);
        AddHud(g.list);
        benchmark::DoNotOptimize(g.list.meshes.data());
    }
    state.counters["meshes"] = static_cast<double>(g.list.meshes.size());
    state.counters["particles"] = static_cast<double>(g.list.particles.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

// The same frame with the GPU's work (llvmpipe's rasterising on the CPU's cores), at each
// quality level.
void BM_FrameWithGpu(benchmark::State& state) {
    RenderedGame g;
    Quality::SetLevel(g.scene->services(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        g.Step();
        g.renderer->Finish();
        state.ResumeTiming();
        g.BuildAndSubmit();
        g.renderer->Finish();
    }
    Report(state, g);
}
BENCHMARK(BM_FrameWithGpu)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The anchor the frame is measured against: one pass of a small shader (the renderer's own
// background gradient) over the whole 1080 x 1920 window, GPU work included. Argument: the
// quality level whose target the pass draws into: level 0 the window itself; levels 1 and 2 a
// multisampled image of the level's size and samples (85 % at 2x, 100 % at 4x), resolved onto
// the window (level 1's at its own size first, then scaled up: a multisampled image cannot be
// scaled as it is resolved), the least a multisampled frame does.
void BM_FullScreenPass(benchmark::State& state) {
    UseOffscreenVideo();
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    std::string why;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(o, &why);
    if (!window) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::string err;
    GLuint program =
        gl::LinkProgram(gl::kFullScreenVertex, gl::kGradientFragment, window->es(), err);
    if (!program) {
        state.SkipWithError(err.c_str());
        return;
    }
    gl::QualitySettings q = gl::QualityFor(static_cast<int>(state.range(0)));
    int sw = static_cast<int>(std::lround(kW * q.resolutionScale));
    int sh = static_cast<int>(std::lround(kH * q.resolutionScale));
    GLuint fbo = 0, color = 0, vao = 0, resolved = 0, resolvedColor = 0;
    glGenVertexArrays(1, &vao);
    auto target = [&](GLuint& f, GLuint& c, int samples) {
        glGenFramebuffers(1, &f);
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        glGenRenderbuffers(1, &c);
        glBindRenderbuffer(GL_RENDERBUFFER, c);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c);
    };
    if (q.samples > 0) target(fbo, color, q.samples);
    // A multisampled image smaller than the window is resolved at its own size, then scaled.
    if (q.samples > 0 && sw != kW) target(resolved, resolvedColor, 0);
    glUseProgram(program);
    glUniform3f(glGetUniformLocation(program, "uBottom"), 0.9f, 0.5f, 0.4f);
    glUniform3f(glGetUniformLocation(program, "uTop"), 0.3f, 0.6f, 0.9f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(vao);
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, fbo ? sw : kW, fbo ? sh : kH);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (resolved) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (fbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved ? resolved : fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT,
                              sw == kW ? GL_NEAREST : GL_LINEAR);
        }
        glFinish();
    }
    // A resolve the context refuses (a scaled blit from a multisampled image needs an
    // extension) would leave the anchor timing nothing.
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        state.SkipWithError(("GL error " + std::to_string(e)).c_str());
    GLuint fbos[] = {fbo, resolved}, colors[] = {color, resolvedColor};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(2, colors);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}
BENCHMARK(BM_FullScreenPass)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The widgets alone at 1080 x 1920 (no 3D part), GPU's work included: the HUD (arg 0), its
// texts outlined (1), with fire mode's glow along the screen's edges (2: four quads), and with
// a crash's flash over the whole screen (3: one quad). What each effect adds to a frame.
void BM_HudEffects(benchmark::State& state) {
    static std::shared_ptr<Texture> glowTexture = MakeEdgeGlowTexture(64);
    static Sprite glow[4];
    RenderedGame g;
    DrawList l;
    l.width = kW;
    l.height = kH;
    AddHud(l);
    const int variant = static_cast<int>(state.range(0));
    if (variant >= 1)
        for (DrawWidget& w : l.widgets)
            if (w.kind == DrawWidget::Text) {
                w.outlineColor = {1, 1, 1, 0.92f};
                w.outlineWidth = 9;
            }
    if (variant >= 2) {
        const Rect bands[4] = {
            {0, 0, 170, kH}, {kW - 170, 0, 170, kH}, {0, 0, kW, 150}, {0, kH - 220, kW, 220}};
        for (int k = 0; k < 4; ++k) {
            glow[k].texture = glowTexture;
            glow[k].rect = {static_cast<float>(1 + 66 * k), 0, 64, 64};
            DrawWidget w;
            w.rect = bands[k];
            w.color = {1, 0.5f, 0.12f, 0.6f};
            w.sprite = &glow[k];
            l.widgets.insert(l.widgets.begin() + k, w);
        }
    }
    if (variant >= 3) {
        DrawWidget w;
        w.rect = {0, 0, kW, kH};
        w.color = {1, 1, 1, 0.5f};
        l.widgets.push_back(w);
    }
    for (auto _ : state) {
        g.renderer->Draw(l);
        g.renderer->Finish();
    }
    state.counters["ui_calls"] = g.renderer->stats().uiCalls;
}
BENCHMARK(BM_HudEffects)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A glyph's first drawing at a new size, plain and with an outline 9 pixels wide grown round
// it (the score's 150-pixel digits): what a new digit or size costs the frame it shows in.
void BM_OutlinedGlyph(benchmark::State& state) {
    gl::GlyphAtlas atlas;
    std::string why;
    if (!atlas.Load(Fonts(), &why)) state.SkipWithError(why.c_str());
    const int halo = static_cast<int>(state.range(0));
    float size = 150;
    for (auto _ : state) {
        size += 1;  // a size not made before
        if (size > 400) size = 150;
        for (uint32_t c = '0'; c <= '9'; ++c) benchmark::DoNotOptimize(atlas.Get(0, c, size, halo));
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_OutlinedGlyph)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

// The ringfall program from its start to its first drawn frame, as it logs it ("first frame
// drawn N ms after start"): the window, the renderer, the content and the first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    UseOffscreenVideo();
    std::string bin = std::string(RINGFALL_BIN_DIR) + "/ringfall";
    std::string dir = "/tmp/ringfall-bench-start-" + std::to_string(getpid());
    double sum = 0;
    int n = 0;
    for (auto _ : state) {
        // --verbose: the first-frame line is an info line, which the terminal shows only then.
        std::string cmd = bin + " --verbose --data-dir " + dir + " --seed 1 --frames 1 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        std::smatch m;
        if (std::regex_search(out, m, std::regex("first frame drawn ([0-9]+) ms"))) {
            sum += std::stod(m[1]);
            ++n;
        }
    }
    std::system(("rm -rf " + dir).c_str());
    state.counters["first_frame_ms"] = n ? sum / n : -1;
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
