#include "app/WindowLoop.h"

#include <chrono>
#include <deque>
#include <thread>

#include "app/App.h"
#include "core/Log.h"
#include "drivers/desktop/DesktopDevice.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/gl/Png.h"
#include "drivers/sdl/SdlWindow.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace rf::app {

namespace {

using Clock = std::chrono::steady_clock;

// The window's drawing unless --screen gives another size: a phone's shape at half its size.
constexpr int kWindowWidth = 540, kWindowHeight = 960;
// A frame after a long stall (a dragged window, a breakpoint) counts as this much game time
// at most, seconds.
constexpr float kMaxFrameTime = 0.1f;

const std::vector<std::string>& FontFiles() {
    static const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    return files;
}

// The window's presses, queued as they are polled and handed to the game in the frame's input
// phase, after the script and the bot.
class DeviceInput : public InputSource {
public:
    void Push(const WindowEvent& e) { events_.push_back(e); }
    void Poll(Scene& scene) override {
        while (!events_.empty()) {
            WindowEvent e = events_.front();
            events_.pop_front();
            Input::Pointer(scene.services(), e.kind == WindowEvent::Press, e.x, e.y);
        }
    }

private:
    std::deque<WindowEvent> events_;
};

}  // namespace

int RunWindow(const Options& o, std::ostream& err, BotFactory bot) {
    Clock::time_point started = Clock::now();
    WindowOptions wo;
    wo.width = o.screenGiven ? o.screenWidth : kWindowWidth;
    wo.height = o.screenGiven ? o.screenHeight : kWindowHeight;
    wo.fullscreen = o.fullscreen;
    std::string why;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(wo, &why);
    if (!window) {
        err << "ringfall: " << why
            << "; run with --headless to play without a window (see --help)\n";
        return 2;
    }
    auto renderer = std::make_unique<gl::GlRenderer>(FontFiles(), window->es());
    if (!renderer->error().empty()) {
        err << "ringfall: the renderer cannot start: " << renderer->error() << "\n";
        return 1;
    }
    gl::GlRenderer* gl = renderer.get();

    // The game starts with the window's real drawing size (high-DPI, fullscreen), so the
    // camera's view and the screens' layout fit it from the first frame.
    Options sized = o;
    sized.screenWidth = window->drawableWidth();
    sized.screenHeight = window->drawableHeight();
    App app(err, bot);
    if (int code = app.Init(sized)) return code;
    Scene& scene = *app.scene();
    // A desktop's services: web addresses open in the user's browser.
    Services& run = scene.services();
    Device::Install(run, CreateDesktopDevice());
    if (o.quality) Quality::SetLevel(run, *o.quality);  // for this run; the stored level stays
    scene.SetRender(std::move(renderer));
    // The screens are laid out for the window's drawing, and presses land in its pixels.
    auto fitScreen = [&] {
        scene.SetViewport(window->drawableWidth(), window->drawableHeight());
        Device::SetScreenSize(run, window->drawableWidth(), window->drawableHeight());
    };
    fitScreen();
    auto input = std::make_unique<DeviceInput>();
    DeviceInput* device = input.get();
    app.AddInputSource(std::move(input));
    Log::Notice("window " + std::to_string(window->drawableWidth()) + "x" +
                std::to_string(window->drawableHeight()) + " on " + window->driver() + ", " +
                gl->contextInfo() + (window->vsync() ? ", vsync" : ", no vsync"));
    Log::Notice("rendering quality " + gl::DescribeQuality(Quality::level(run)));

    // Screenshots fix the game time per frame, so they show the same moments on any machine.
    const bool fixedStep = !o.screenshots.empty();
    const float fixedDt = static_cast<float>(1.0 / o.fps);
    size_t nextShot = 0;
    bool shotFailed = false;
    bool paused = false, quit = false, firstFrame = true;
    std::vector<WindowEvent> events;
    Clock::time_point last = Clock::now();
    while (!quit) {
        events.clear();
        window->Poll(events);
        for (const WindowEvent& e : events) switch (e.kind) {
                case WindowEvent::Quit:
                    quit = true;
                    break;
                case WindowEvent::FocusLost:
                    paused = true;
                    break;
                case WindowEvent::FocusGained:
                    paused = false;
                    break;
                default:
                    device->Push(e);
                    break;
            }
        if (quit) break;
        Clock::time_point now = Clock::now();
        float realDt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A window without focus holds the game clock still; its presses are let go above.
        if (paused && !fixedStep) {
            device->Poll(scene);
            window->Wait(50);
            last = Clock::now();
            continue;
        }
        fitScreen();
        float dt = fixedStep ? fixedDt : std::min(realDt, kMaxFrameTime);
        if (firstFrame) dt = fixedStep ? fixedDt : 1.0f / 60;
        bool more = app.Tick(dt, realDt);
        if (firstFrame) {
            firstFrame = false;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                          .count();
            Log::Info("first frame drawn " + std::to_string(ms) + " ms after start");
        }
        while (nextShot < o.screenshots.size() &&
               o.screenshots[nextShot].time <= scene.time() + 1e-6) {
            const Screenshot& s = o.screenshots[nextShot++];
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            std::string whyNot;
            if (gl->ReadPixels(pixels, w, h) && gl::WritePng(s.file, pixels, w, h, &whyNot)) {
                const gl::FrameStats& st = gl->stats();
                Log::Notice("screenshot " + s.file + " at " + std::to_string(scene.time()) +
                            " s (draw calls: " + std::to_string(st.sceneCalls) + " 3D, " +
                            std::to_string(st.uiCalls) + " widgets; " +
                            std::to_string(st.instances) + " meshes)");
            } else {
                err << "ringfall: --screenshot: "
                    << (whyNot.empty() ? "cannot read the frame" : whyNot) << "\n";
                shotFailed = true;
            }
        }
        window->Swap();
        if (!more) break;
        // Without vsync, a frame limiter keeps to the game's frame rate (runs that take
        // screenshots go as fast as they can).
        if (!window->vsync() && !fixedStep && scene.targetFrameRate > 0) {
            auto frame = std::chrono::duration<double>(1.0 / scene.targetFrameRate);
            auto next = now + std::chrono::duration_cast<Clock::duration>(frame);
            std::this_thread::sleep_until(next);
        }
    }
    if (nextShot < o.screenshots.size())
        Log::Warning(std::to_string(o.screenshots.size() - nextShot) +
                     " screenshot(s) after the end of the run were not taken");
    int code = app.Shutdown();
    return code ? code : (shotFailed ? 1 : 0);
}

}  // namespace rf::app
