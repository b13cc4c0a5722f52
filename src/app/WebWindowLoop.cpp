// The game in a page (the browser build's RunWindow): the canvas as the window, the GL
// renderer on its WebGL2 context, the browser's animation frames driving the application and
// the canvas's presses fed into the game. RunWindow returns once the run is started; the
// frames play it on, and the run's end tears it down.
#include <memory>
#include <vector>

#include "app/App.h"
#include "app/WindowLoop.h"
#include "core/Log.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/web/DataFiles.h"
#include "drivers/web/LocalStorage.h"
#include "drivers/web/PageLoop.h"
#include "drivers/web/Vibration.h"
#include "drivers/web/WebCanvas.h"
#include "drivers/web/WebDevice.h"
#include "platform/Device.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace rf::app {

namespace {

// The fonts in the build's packed files, cut down to the game's characters (web/Site.cmake).
const std::vector<std::string>& FontFiles() {
    static const std::vector<std::string> files = {"/fonts/DejaVuSans-Bold.ttf",
                                                   "/fonts/DejaVuSans.ttf"};
    return files;
}

// The canvas's presses, handed to the game in the frame's input phase after the script and
// the bot.
class CanvasInput : public InputSource {
public:
    explicit CanvasInput(web::WebCanvas& canvas) : canvas_(canvas) {}
    void Poll(Scene& scene) override {
        presses_.clear();
        canvas_.TakePresses(presses_);
        for (const web::Press& p : presses_) Input::Pointer(scene.services(), p.pressed, p.x, p.y);
    }

private:
    web::WebCanvas& canvas_;
    std::vector<web::Press> presses_;
};

// What lives as long as the run, past RunWindow: the canvas, the data folder's files kept in
// the browser, and the application (declared last, so it goes first, with the renderer's GL
// objects, while the context is still there).
struct PageRun {
    std::unique_ptr<web::WebCanvas> canvas;
    std::unique_ptr<web::TextStorage> storage = web::CreateLocalStorage();
    web::DataFiles files{*storage, Resources::DefaultDataDir()};
    App app;
    gl::GlRenderer* renderer = nullptr;  // the scene's
    long frames = 0;
    PageRun(std::ostream& err, BotFactory bot) : app(err, bot) {}
};

}  // namespace

int RunWindow(const Options& o, std::ostream& err, BotFactory bot) {
    if (web::InNode()) {
        err << "ringfall: node has no page to draw in; run with --headless (see --help)\n";
        return 2;
    }
    std::string why;
    std::unique_ptr<web::WebCanvas> canvas = web::WebCanvas::Open("#canvas", &why);
    if (!canvas) {
        err << "ringfall: " << why << "\n";
        return 2;
    }
    auto renderer = std::make_unique<gl::GlRenderer>(FontFiles(), /*es=*/true);
    if (!renderer->error().empty()) {
        err << "ringfall: the renderer cannot start: " << renderer->error() << "\n";
        return 1;
    }
    auto run = std::make_unique<PageRun>(err, bot);
    run->canvas = std::move(canvas);
    web::WebCanvas& page = *run->canvas;
    // The data folder's files from the last visit, before the run reads them (the quality
    // level, the remote settings' cache).
    run->files.Restore();
    // The game starts with the canvas's real size, so the camera and the screens fit it from
    // the first frame.
    Options sized = o;
    sized.screenWidth = page.width();
    sized.screenHeight = page.height();
    if (int code = run->app.Init(sized)) return code;
    Scene& scene = *run->app.scene();
    Services& services = scene.services();
    Device::Install(services, web::CreateWebDevice());
    Haptics::Install(services, &web::Vibrate);
    if (o.quality) Quality::SetLevel(services, *o.quality);  // for this run; the stored level stays
    run->renderer = renderer.get();
    run->renderer->SetPixelRatio(page.pixelRatio());
    run->renderer->SetWindowHasDepth(web::WebCanvas::kDepth);
    scene.SetRender(std::move(renderer));
    scene.SetViewport(page.width(), page.height());
    run->app.AddInputSource(std::make_unique<CanvasInput>(page));
    Log::Notice("canvas " + std::to_string(page.width()) + "x" + std::to_string(page.height()) +
                ", " + page.contextInfo());
    Log::Notice("rendering quality " +
                gl::DescribeQuality(Quality::level(services), page.pixelRatio()));

    PageRun* r = run.release();
    web::RunPageLoop(
        [r](float dt) {
            // A turned phone or a resized window: the drawing, the layout and the presses
            // follow the canvas.
            r->canvas->FitToPage();
            r->app.scene()->SetViewport(r->canvas->width(), r->canvas->height());
            r->renderer->SetPixelRatio(r->canvas->pixelRatio());
            Device::SetScreenSize(r->app.scene()->services(), r->canvas->width(),
                                  r->canvas->height());
            bool more = r->app.Tick(dt, dt);
            if (++r->frames % 60 == 0) r->files.Save();  // about once a second
            return more;
        },
        [r, &err] {
            int code = r->app.Shutdown();
            r->files.Save();
            err << "ringfall: the run is over (exit status " << code << ")" << std::endl;
            delete r;
        },
        &scene);
    return 0;
}

}  // namespace rf::app
