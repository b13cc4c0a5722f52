// The renderer's CPU time for a frame of play at 1080 x 1920: building the draw list from the
// real game scene (60 rings in view, debris, chips, fire, the trail, splats, a HUD) and
// submitting it to the GL renderer, measured apart from the GPU's work (Mesa's llvmpipe here,
// through SDL's offscreen driver); then the whole frame with the GPU's work, and the start of
// the program to its first drawn frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "ball/EnemyCollision.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/DrawList.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/bullet/Bullet.h"
#include "platform/gl/GlRenderer.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/sdl/SdlWindow.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"

namespace {

using namespace rf;

constexpr float kDt = 1 / 60.0f;
constexpr int kW = 1080, kH = 1920;
constexpr int kRingsInView = 60;
constexpr int kSmashEvery = 20;

void UseOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/ringfall-bench-xdg-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
}

std::vector<std::string> Fonts() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

// A HUD like the game's: level badges and bar, the score, the fire meter.
void AddHud(DrawList& l) {
    auto image = [&](Rect r, ColorRGBA c, float radius, FillMethod fill = FillMethod::None, float amount = 1) {
        DrawWidget w;
        w.rect = r;
        w.color = c;
        w.cornerRadius = radius;
        w.fillMethod = fill;
        w.fillAmount = amount;
        l.widgets.push_back(w);
    };
    auto text = [&](Rect r, float size, const std::string& s, ColorRGBA c) {
        DrawWidget w;
        w.kind = DrawWidget::Text;
        w.rect = r;
        w.fontSize = size;
        w.firstRun = static_cast<uint32_t>(l.runs.size());
        w.runCount = 1;
        l.runs.push_back({static_cast<uint32_t>(l.text.size()), static_cast<uint32_t>(s.size()), c});
        l.text += s;
        l.widgets.push_back(w);
    };
    image({190, 120, 700, 36}, {1, 1, 1, 0.35f}, 18);
    image({190, 120, 700, 36}, {0.2f, 0.5f, 1, 1}, 18, FillMethod::Horizontal, 0.4f);
    image({90, 90, 96, 96}, {0.2f, 0.5f, 1, 1}, 48);
    image({894, 90, 96, 96}, {1, 1, 1, 0.6f}, 48);
    text({90, 90, 96, 96}, 48, "13", {1, 1, 1, 1});
    text({894, 90, 96, 96}, 48, "14", {1, 1, 1, 1});
    text({0, 220, kW, 160}, 120, "1234", {0.56f, 0.25f, 0.26f, 1});
    image({460, 1300, 160, 160}, {1, 0.2f, 0.1f, 0.85f}, 80, FillMethod::Radial, 0.7f);
}

struct RenderedGame {
    std::unique_ptr<SdlWindow> window;
    gl::GlRenderer* renderer = nullptr;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    GameController* gc = nullptr;
    DrawList list;
    long frame = 0;

    RenderedGame() {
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
        auto r = std::make_unique<gl::GlRenderer>(Fonts(), window->es());
        renderer = r.get();
        Prefs::Install(Prefs::CreateMemoryStore());
        Random::SetSeed(5);
        scene->SetPhysics(CreateBulletPhysics());
        scene->SetAudio(CreateHeadlessAudio());
        scene->SetRender(std::move(r));
        scene->SetViewport(kW, kH);
        GlobalDataCenter::Instance()->level(25);  // 110 rings
        Content::LoadScene(*scene, Resources::ContentDir() + "/scene.json");
        gc = GameController::Instance();
        ShowRings();
        gc->MPlayerController->SetSuperStatus(true);
        for (int i = 0; i < 200; ++i) Step();
    }
    ~RenderedGame() {
        scene.reset();
        Prefs::Install(nullptr);
    }

    // 60 rings active, and a camera that takes them all in.
    void ShowRings() {
        SceneObject* core = gc->MLevelController->m_objCore;
        for (size_t i = 0; i < core->childCount() && i < kRingsInView + 10; ++i) core->child(i)->SetActive(true);
        for (Component* c : scene->liveComponents())
            if (c && IsExactly<Camera>(*c)) static_cast<Camera*>(c)->fieldOfView = 110;
    }
    Enemy* TopRing() const {
        SceneObject* core = gc->MLevelController->m_objCore;
        for (size_t i = 0; i < core->childCount(); ++i) {
            Enemy* e = core->child(i)->Get<Enemy>();
            if (e && !e->IsDeath() && core->child(i)->activeInHierarchy()) return e;
        }
        return nullptr;
    }
    void Step() {
        if (gc->m_numBricks - gc->m_numKilled < kRingsInView + 5) {  // a fresh tower
            gc->Restart();
            ShowRings();
            gc->MPlayerController->SetSuperStatus(true);
        }
        if (++frame % kSmashEvery == 0) {
            if (Enemy* ring = TopRing()) {
                PlayerMover* m = gc->MPlayerMover;
                m->CurAtkPos = Min(ring->sceneObject()->position(), m->CurAtkPos);
                ring->EnemyTriggerEnter(ring->m_parts.empty() ? nullptr : ring->m_parts[0].get(), Vec3::zero());
                ShowRings();
            }
            gc->MPlayerController->SetSuperStatus(true);
        }
        scene->Frame(kDt, kDt);
    }
    // The scene's own drawing phase is bypassed: the benchmark builds and submits the list
    // itself, so that it can add the HUD and time the two apart from the game's frame.
    void BuildAndSubmit() {
        BuildDrawList(*scene, kW, kH, scene->stepInterpolation(), list);
        AddHud(list);
        renderer->Draw(list);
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
    int saved = Quality::level();
    Quality::SetLevel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        g.Step();
        g.renderer->Finish();
        state.ResumeTiming();
        g.BuildAndSubmit();
        g.renderer->Finish();
    }
    Quality::SetLevel(saved);
    Report(state, g);
}
BENCHMARK(BM_FrameWithGpu)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ringfall program from its start to its first drawn frame, as it logs it ("first frame
// drawn N ms after start"): the window, the renderer, the content and the first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    UseOffscreenVideo();
    std::string bin = std::string(RINGFALL_BIN_DIR) + "/ringfall";
    std::string dir = "/tmp/ringfall-bench-start-" + std::to_string(getpid());
    double sum = 0;
    int n = 0;
    for (auto _ : state) {
        std::string cmd = bin + " --data-dir " + dir + " --seed 1 --frames 1 2>&1";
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
