/*
 * Joins a window, a GL renderer and the application into one run. Start fits the drawing to the
 * window before the application is set up, then gives the renderer to the scene and keeps a plain
 * pointer to it. Poll sorts window events into flags and a queue of presses, which the input phase
 * or DeliverPresses empties. Frame refits the drawing, then ticks once or plays the fixed steps
 * owed, and Show reads any screenshots before swapping.
 */
#include "app/WindowRun.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/Log.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/gl/Png.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace rf::app {

// The window's presses, queued as they are polled and handed to the game in the frame's input
// phase.
class WindowRun::Presses : public InputSource {
public:
    // In the pixels of the game's drawing.
    void Push(const WindowEvent& e, float scale) {
        events_.push_back(e);
        // Window pixels become game pixels: at a scale of 0.5, a press at x 800 lands at 400.
        events_.back().x *= scale;
        events_.back().y *= scale;
    }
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

WindowRun::WindowRun(Window& window, TextOut& err, BotFactory bot)
    : window_(window), err_(err), app_(err, bot) {}

WindowRun::~WindowRun() = default;

// Valid only once app_.Init has succeeded, as the pointer is not checked.
Scene& WindowRun::scene() const {
    return *app_.scene();
}

int WindowRun::Start(const Options& o, WindowServices services) {
    options_ = o;
    // Owned locally until Init succeeds, so a failed Start frees it and leaves renderer_ unset.
    auto renderer = std::make_unique<gl::GlRenderer>(std::move(services.fontFiles), window_.es());
    if (!renderer->error().empty()) {
        err_ << "ringfall: the renderer cannot start: " << renderer->error() << "\n";
        return 1;
    }
    drawing_.Fit(window_, renderer->maxDrawableSide(), false);  // said once the log listens
    // Init gets the fitted size in place of the one asked for; options_ keeps the original.
    Options sized = o;
    sized.screenWidth = drawing_.width;
    sized.screenHeight = drawing_.height;
    if (int code = app_.Init(sized)) return code;
    replaying_ = !o.replayFile.empty();
    Services& run = scene().services();
    // A replay opens no web addresses, shakes no phone and keeps its own quality level.
    if (!replaying_) {
        Device::Install(run, std::move(services.device));
        if (services.haptics) Haptics::Install(run, std::move(services.haptics));
        if (o.quality) Quality::SetLevel(run, *o.quality);  // for this run; the stored one stays
    }
    // Taken before the move below empties the local pointer.
    renderer_ = renderer.get();
    renderer_->SetWindowHasDepth(window_.hasDepth());
    scene().SetRender(std::move(renderer));
    // Needs renderer_ and the scene, so it comes after both are set.
    Fit();
    if (!replaying_) {
        auto presses = std::make_unique<Presses>();
        presses_ = presses.get();
        app_.AddInputSource(std::move(presses));
    }
    Log::Notice(window_.Describe() + ", " + renderer_->contextInfo());
    Log::Notice("rendering quality " +
                gl::DescribeQuality(Quality::level(run), window_.pixelRatio()));
    return 0;
}

void WindowRun::Poll() {
    events_.clear();
    window_.Poll(events_);
    for (const WindowEvent& e : events_) switch (e.kind) {
            case WindowEvent::Quit:
                closed_ = true;
                break;
            case WindowEvent::FocusLost:
                focused_ = false;
                break;
            case WindowEvent::FocusGained:
                focused_ = true;
                break;
            case WindowEvent::Press:
            case WindowEvent::Release:
                // Uses the scale of the last Fit, which the picture on screen was drawn with.
                if (presses_) presses_->Push(e, drawing_.scale);
                break;
        }
}

// Empties the same queue as the input phase, so no event is delivered twice.
void WindowRun::DeliverPresses() {
    if (presses_) presses_->Poll(scene());
}

void WindowRun::Drawing::Fit(const Window& window, int maxSide, bool say) {
    int ww = window.drawableWidth(), wh = window.drawableHeight();
    gl::FitDrawable(ww, wh, maxSide, width, height);
    // A window 4000 pixels wide drawn 2000 wide gives 0.5; a width of zero gives 1 instead of a
    // division by zero.
    scale = ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1;
    // The silent call from Start leaves said unset, so the notice is still to come from the next
    // Fit.
    if (scale < 1 && say && !said) {
        said = true;
        Log::Notice("the window is " + std::to_string(ww) + "x" + std::to_string(wh) +
                    " pixels; the game draws " + std::to_string(width) + "x" +
                    std::to_string(height) + " (at most " + std::to_string(maxSide) +
                    " a side) and scales it up");
    }
}

// Runs before each frame as well as in Start, so a change of window size or pixel ratio is picked
// up without a resize event.
void WindowRun::Fit() {
    drawing_.Fit(window_, renderer_->maxDrawableSide(), true);
    renderer_->SetWindowSize(window_.drawableWidth(), window_.drawableHeight());
    renderer_->SetPixelRatio(window_.pixelRatio());
    scene().SetViewport(drawing_.width, drawing_.height);
    if (!replaying_) Device::SetScreenSize(scene().services(), drawing_.width, drawing_.height);
}

bool WindowRun::Frame(float dt, float realDt) {
    if (closed_) return false;
    Fit();
    // With screenshots asked for, Observe is not even called, so the scale stays as it was.
    if (options_.screenshots.empty() && resolution_.Observe(realDt)) {
        float scale = resolution_.scale();
        renderer_->SetSceneScale(scale);
        // Said when it goes lower than before in the run, noted in the verbose log otherwise.
        std::string line = "the 3D part now renders at " +
                           std::to_string(std::lround(scale * 100)) +
                           " % of the quality level's resolution";
        // Starting from 1, a first drop to 0.8 is a notice; going back up and down to 0.8 again is
        // only noted.
        if (scale < lowestScale_) {
            lowestScale_ = scale;
            Log::Notice("frames too slow: " + line);
        } else {
            Log::Info(line);
        }
    }
    if (!app_.fixedSteps()) return app_.Tick(dt, realDt);
    const double step = app_.stepSeconds();
    owed_ = std::min(owed_ + dt, kMaxSteps * step);
    // At 60 steps a second, frames of 0.01 s owe 0.01 (none due), then 0.02 (one due, about 0.0033
    // left). The small addition keeps a sum a rounding error short of a whole step from waiting
    // another frame.
    int due = static_cast<int>((owed_ + 1e-6) / step);
    if (due == 0) {
        // Show swaps after this frame too, and a swap need not leave the last picture in the back
        // buffer.
        if (RenderServer* r = scene().render()) r->Draw(scene().drawList());
        return true;
    }
    // That small addition can make a step due just before it is fully paid for, hence the floor at
    // zero.
    owed_ = std::max(0.0, owed_ - due * step);
    for (int i = 0; i < due; ++i)
        if (!app_.Tick(static_cast<float>(step), static_cast<float>(step))) return false;
    return true;
}

void WindowRun::Show() {
    // Must come before the swap, after which the back buffer's contents are undefined.
    TakeScreenshots();
    window_.Swap();
}

void WindowRun::TakeScreenshots() {
    const std::vector<Screenshot>& shots = options_.screenshots;
    Scene& s = scene();
    // Stops at the first shot not yet due, so the list must be in time order. Shots due in the
    // same frame get the same picture, and a failed one is not tried again.
    for (; nextShot_ < shots.size() && shots[nextShot_].time <= s.time() + 1e-6; ++nextShot_) {
        const Screenshot& shot = shots[nextShot_];
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        std::string whyNot;
        if (renderer_->ReadPixels(pixels, w, h) && gl::WritePng(shot.file, pixels, w, h, &whyNot)) {
            const gl::FrameStats& st = renderer_->stats();
            Log::Notice("screenshot " + shot.file + " at " + std::to_string(s.time()) +
                        " s (draw calls: " + std::to_string(st.sceneCalls) + " 3D, " +
                        std::to_string(st.uiCalls) + " widgets; " + std::to_string(st.instances) +
                        " meshes)");
        } else {
            // An empty whyNot means ReadPixels failed, since WritePng then never ran.
            err_ << "ringfall: --screenshot: "
                 << (whyNot.empty() ? "cannot read the frame" : whyNot) << "\n";
            shotFailed_ = true;
        }
    }
}

int WindowRun::Finish() {
    if (nextShot_ < options_.screenshots.size())
        Log::Warning(std::to_string(options_.screenshots.size() - nextShot_) +
                     " screenshot(s) after the end of the run were not taken");
    int code = app_.Shutdown();
    // The application's own status wins; a failed screenshot only turns 0 into 1.
    return code ? code : (shotFailed_ ? 1 : 0);
}

}  // namespace rf::app
