// The game in the desktop's window (SDL): a blocking loop paced by the display, which holds the
// game clock while the window has no focus.
#include "app/WindowLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/WindowRun.h"
#include "core/Log.h"
#include "drivers/desktop/DesktopDevice.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/sdl/SdlWindow.h"
#include "platform/Scene.h"

namespace rf::app {

namespace {

using Clock = std::chrono::steady_clock;

// The window's drawing unless --screen gives another size: a phone's shape at half its size.
constexpr int kWindowWidth = 540, kWindowHeight = 960;
// A frame after a long stall (a dragged window, a breakpoint) counts as this much game time
// at most, seconds.
constexpr float kMaxFrameTime = 0.1f;
// How long a window without focus sleeps between looks at its events, milliseconds.
constexpr int kPausedWaitMs = 50;

// Web addresses open in the user's browser; the gamepads rumble for the game's haptics (the
// window outlives the run).
WindowServices DesktopServices(SdlWindow& window) {
    return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
            CreateDesktopDevice(),
            [&window](Haptics::Pulse pulse) { window.Play(pulse); }};
}

// shrunk gets the notice for a window asked for beyond the renderer's limit.
std::unique_ptr<SdlWindow> OpenWindow(const Options& o, TextOut& err, std::string& shrunk) {
    WindowOptions wo;
    wo.width = o.screenGiven ? o.screenWidth : kWindowWidth;
    wo.height = o.screenGiven ? o.screenHeight : kWindowHeight;
    wo.fullscreen = o.fullscreen;
    // Beyond the renderer's limit the window would be drawn scaled up (and hold a framebuffer
    // of gigabytes): a window asked for larger is made smaller, its shape kept.
    if (std::max(wo.width, wo.height) > gl::kMaxDrawableSide) {
        int w = 0, h = 0;
        gl::FitDrawable(wo.width, wo.height, gl::kMaxDrawableSide, w, h);
        shrunk = "--screen: " + std::to_string(wo.width) + "x" + std::to_string(wo.height) +
                 " is larger than " + std::to_string(gl::kMaxDrawableSide) +
                 " pixels a side; the window is " + std::to_string(w) + "x" + std::to_string(h);
        wo.width = w;
        wo.height = h;
    }
    wo.maxSide = gl::kMaxDrawableSide;
    std::string why;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(wo, &why);
    if (!window)
        err << "ringfall: " << why
            << "; run with --headless to play without a window (see --help)\n";
    return window;
}

}  // namespace

int RunWindow(const Options& o, TextOut& err, BotFactory bot) {
    Clock::time_point started = Clock::now();
    std::string shrunk;
    std::unique_ptr<SdlWindow> window = OpenWindow(o, err, shrunk);
    if (!window) return 2;
    WindowRun run(*window, err, bot);
    if (int code = run.Start(o, DesktopServices(*window))) return code;
    if (!shrunk.empty()) Log::Notice(shrunk);
    Scene& scene = run.scene();

    // Screenshots fix the game time per frame, so they show the same moments on any machine.
    const bool fixedStep = !o.screenshots.empty();
    const float fixedDt = static_cast<float>(1.0 / o.fps);
    bool firstFrame = true;
    Clock::time_point last = Clock::now();
    for (;;) {
        run.Poll();
        if (run.closed()) break;
        Clock::time_point now = Clock::now();
        float realDt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A window without focus holds the game clock still; its presses were let go when it
        // lost the focus.
        if (!run.focused() && !fixedStep) {
            run.DeliverPresses();
            window->Wait(kPausedWaitMs);
            last = Clock::now();
            continue;
        }
        float dt = fixedStep ? fixedDt : std::min(realDt, kMaxFrameTime);
        if (firstFrame) dt = fixedStep ? fixedDt : 1.0f / 60;
        bool more = run.Frame(dt, realDt);
        if (firstFrame) {
            firstFrame = false;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                          .count();
            Log::Info("first frame drawn " + std::to_string(ms) + " ms after start");
        }
        run.Show();
        if (!more) break;
        // Without vsync, a frame limiter keeps to the game's frame rate (runs that take
        // screenshots go as fast as they can).
        if (!window->vsync() && !fixedStep && scene.targetFrameRate > 0) {
            auto frame = std::chrono::duration<double>(1.0 / scene.targetFrameRate);
            std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(frame));
        }
    }
    return run.Finish();
}

}  // namespace rf::app
