// The game in a page (the browser build's RunWindow): the canvas as the window, the browser's
// animation frames driving the run, and the data folder's files kept in the browser's storage.
// RunWindow returns once the run is started; the frames play it on, and the run's end tears
// it down.
#include <memory>
#include <vector>

#include "app/WindowLoop.h"
#include "app/WindowRun.h"
#include "core/Log.h"
#include "drivers/web/DataFiles.h"
#include "drivers/web/LocalStorage.h"
#include "drivers/web/PageLoop.h"
#include "drivers/web/Vibration.h"
#include "drivers/web/WebDevice.h"
#include "drivers/web/WebWindow.h"
#include "platform/Resources.h"

namespace rf::app {

namespace {

// How often the data folder's files are stored again, frames (about once a second).
constexpr long kSaveEveryFrames = 60;

WindowServices WebServices() {
    // The fonts in the build's packed files, cut down to the game's characters (web/Site.cmake).
    return {{"/fonts/DejaVuSans-Bold.ttf", "/fonts/DejaVuSans.ttf"},
            web::CreateWebDevice(),
            &web::Vibrate};
}

// What lives as long as the run, past RunWindow: the canvas, the data folder's files kept in
// the browser, and the run (declared last, so it goes first, with the renderer's GL objects,
// while the context is still there).
struct PageRun {
    std::unique_ptr<web::WebWindow> window;
    std::unique_ptr<web::TextStorage> storage = web::CreateLocalStorage();
    web::DataFiles files{*storage, Resources::DefaultDataDir()};
    WindowRun run;
    long frames = 0;
    PageRun(std::unique_ptr<web::WebWindow> w, std::ostream& err, BotFactory bot)
        : window(std::move(w)), run(*window, err, bot) {}
};

}  // namespace

int RunWindow(const Options& o, std::ostream& err, BotFactory bot) {
    if (web::InNode()) {
        err << "ringfall: node has no page to draw in; run with --headless (see --help)\n";
        return 2;
    }
    std::string why;
    std::unique_ptr<web::WebWindow> window = web::WebWindow::Open("#canvas", &why);
    if (!window) {
        err << "ringfall: " << why << "\n";
        return 2;
    }
    // The page's files are gone at the next reload: a screenshot would be written nowhere.
    Options page = o;
    if (!page.screenshots.empty()) {
        Log::Warning("--screenshot: the browser has no folder to write to; no screenshots taken");
        page.screenshots.clear();
    }
    auto r = std::make_unique<PageRun>(std::move(window), err, bot);
    // The data folder's files from the last visit, before the run reads them (the quality
    // level, the remote settings' cache).
    r->files.Restore();
    if (int code = r->run.Start(page, WebServices())) return code;

    PageRun* run = r.release();  // freed when the run ends
    web::RunPageLoop(
        [run](float dt) {
            run->run.Poll();
            bool more = run->run.Frame(dt, dt);
            run->run.Show();
            if (++run->frames % kSaveEveryFrames == 0) run->files.Save();
            return more;
        },
        [run, &err] {
            int code = run->run.Finish();
            run->files.Save();
            err << "ringfall: the run is over (exit status " << code << ")" << std::endl;
            delete run;
        },
        &run->run.scene());
    return 0;
}

}  // namespace rf::app
