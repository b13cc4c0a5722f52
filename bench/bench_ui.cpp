// The screens' per-frame work on the real content, with every widget of every screen shown
// at once: laying them out and hit testing each one, building their draw entries, a press
// routed through the layout, and a frame of the windows' own updates. Each reports the heap
// allocations it made per iteration (a counting operator new): on an unchanged screen there
// must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Content.h"
#include "platform/Device.h"
#include "platform/DrawList.h"
#include "platform/Layout.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIController.h"
#include "ui/UIGameFailView.h"
#include "ui/UISettingView.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; GCC's check cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace rf;

constexpr int kWidth = 1080, kHeight = 1920;

void ShowAll(SceneObject* o) {
    o->SetActive(true);
    for (size_t i = 0; i < o->childCount(); ++i) ShowAll(o->child(i));
}

struct Screens {
    Scene scene;
    GlobalDataCenter::RunScope data{scene.services()};
    UIController* ui = nullptr;
    size_t widgets = 0;  // laid out with every screen shown

    Screens() {
        Device::SetScreenSize(scene.services(), kWidth, kHeight);
        Content::LoadScene(scene, Resources::ContentDir(scene.services()) + "/scene.json");
        ui = UIController::Instance();
        scene.Frame(1 / 60.0f, 1 / 60.0f);
        ui->ShowGameOver(true, 42);  // the fail screen's countdown runs
        ShowAll(ui->sceneObject());
        ui->sceneObject()->FindChild("Console")->SetActive(
            false);  // a developer's view, not a screen
        scene.Frame(1 / 60.0f, 1 / 60.0f);
        std::vector<LaidOutWidget> laid;
        LayOutWidgets(scene, kWidth, kHeight, laid);
        widgets = laid.size();
    }
};

// Runs fn once untimed (so reused storage has grown), then times it and reports widgets and
// allocations per iteration.
template <class Fn>
void Measure(benchmark::State& state, size_t widgets, Fn&& fn) {
    fn();
    long before = g_allocations.load();
    for (auto _ : state) fn();
    double perIteration = static_cast<double>(g_allocations.load() - before) /
                          static_cast<double>(state.iterations());
    state.counters["widgets"] = static_cast<double>(widgets);
    state.counters["allocs"] = perIteration;
    if (perIteration > 0) state.SkipWithError("allocates on an unchanged screen");
}

void BM_LayOutAndHitTestEveryWidget(benchmark::State& state) {
    Screens s;
    std::vector<LaidOutWidget> laid;
    Measure(state, s.widgets, [&] {
        LayOutWidgets(s.scene, kWidth, kHeight, laid);
        for (const LaidOutWidget& w : laid) {
            const LaidOutWidget* hit =
                HitTest(laid, {w.rect.x + w.rect.width / 2, w.rect.y + w.rect.height / 2});
            benchmark::DoNotOptimize(hit);
        }
    });
}
BENCHMARK(BM_LayOutAndHitTestEveryWidget)->Unit(benchmark::kMicrosecond);

void BM_AppendWidgets(benchmark::State& state) {
    Screens s;
    DrawList list;
    Measure(state, s.widgets, [&] {
        list.widgets.clear();
        list.runs.clear();
        list.text.clear();
        AppendWidgets(s.scene, kWidth, kHeight, list);
    });
    state.counters["entries"] = static_cast<double>(list.widgets.size());
}
BENCHMARK(BM_AppendWidgets)->Unit(benchmark::kMicrosecond);

void BM_PressOnNothing(benchmark::State& state) {
    Screens s;
    // A point no control or backdrop covers is rare with every screen shown; the layout and
    // the full hit test run either way.
    Measure(state, s.widgets, [&] { benchmark::DoNotOptimize(s.ui->PressAt(-10, -10)); });
}
BENCHMARK(BM_PressOnNothing)->Unit(benchmark::kMicrosecond);

void BM_WindowsFrame(benchmark::State& state) {
    Screens s;
    UISettingView* hud = s.ui->MUiSettingView;
    UIGameFailView* fail = s.ui->MUiGameFailView;
    DrawList list;
    Measure(state, s.widgets, [&] {
        // What the game flow and the scene call on the screens every frame, then drawing.
        hud->m_targetCircleAmount = 0.5f;
        hud->ShowFireBar(true, ColorRGBA::white());
        hud->ShowWarningFire(false);
        hud->FixedUpdate();
        fail->m_timeShow = 5.5f;  // a countdown showing the same digit
        fail->Update();
        list.widgets.clear();
        list.runs.clear();
        list.text.clear();
        AppendWidgets(s.scene, kWidth, kHeight, list);
    });
}
BENCHMARK(BM_WindowsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
