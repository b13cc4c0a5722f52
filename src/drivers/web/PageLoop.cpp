#include "drivers/web/PageLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "drivers/web/FrameClock.h"
#include "platform/Scene.h"

namespace rf::web {

namespace {

struct Loop {
    std::function<bool(float)> frame;
    std::function<void()> done;
    const Scene* scene;
    FrameClock clock;
    bool first = true;
    bool hidden = false;
};

// The page's pause screen (index.html) holds the game from the tab's return until a tap.
bool PausedByPage() {
    return EM_ASM_INT({ return Module['rfPaused'] ? 1 : 0; }) != 0;
}

// The loop running now, for the clock the page's tests read: a page has one main loop
// (emscripten keeps one), and this is null before it starts and once it has ended.
Loop* g_running = nullptr;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
    Loop* loop = static_cast<Loop*>(arg);
    loop->hidden = e->hidden;
    loop->clock.SetHidden(e->hidden);
    return EM_FALSE;
}

void OnAnimationFrame(void* arg) {
    Loop* loop = static_cast<Loop*>(arg);
    // Paused, the clock stands still as while hidden: the time on the pause screen is not played.
    loop->clock.SetHidden(loop->hidden || PausedByPage());
    if (loop->clock.hidden()) return;
    float dt = loop->clock.Tick(emscripten_get_now() / 1000.0);
    bool more = loop->frame(dt);
    if (loop->first) {
        loop->first = false;
        // clang-format off
        EM_ASM({ if (Module['rfFirstFrame']) Module['rfFirstFrame'](); });
        // clang-format on
    }
    if (more) return;
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    g_running = nullptr;
    std::unique_ptr<Loop> owned(loop);
    owned->done();
}

}  // namespace

void RunPageLoop(std::function<bool(float dt)> frame, std::function<void()> done,
                 const Scene* scene) {
    // Freed when the loop ends.
    Loop* loop = new Loop{std::move(frame), std::move(done), scene, {}, true};
    g_running = loop;
    EmscriptenVisibilityChangeEvent state{};
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) {
        loop->hidden = state.hidden;
        loop->clock.SetHidden(state.hidden);
    }
    emscripten_set_visibilitychange_callback(loop, EM_FALSE, &OnVisibility);
    // 0 frames a second: the browser's animation frames. No simulated infinite loop: main
    // returns and the page keeps the runtime alive for the loop.
    emscripten_set_main_loop_arg(&OnAnimationFrame, loop, 0, EM_FALSE);
}

// clang-format off
bool InNode() { return EM_ASM_INT({ return ENVIRONMENT_IS_NODE ? 1 : 0; }) != 0; }
// clang-format on

}  // namespace rf::web

// For the page's tests and benchmark (Module._rf_game_time(), Module._rf_frame_count()): the
// running loop's scene's clock, or -1 when no loop runs.
namespace {
const rf::Scene* RunningScene() {
    return rf::web::g_running ? rf::web::g_running->scene : nullptr;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE double rf_game_time() {
    const rf::Scene* scene = RunningScene();
    return scene ? scene->time() : -1;
}

extern "C" EMSCRIPTEN_KEEPALIVE double rf_frame_count() {
    const rf::Scene* scene = RunningScene();
    return scene ? static_cast<double>(scene->frameCount()) : -1;
}
