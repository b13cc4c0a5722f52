// The game in a page (the browser build's RunWindow): the canvas as the window, the browser's
// animation frames driving the run, and the data folder's files kept in the browser's storage.
// RunWindow returns once the run is started; the frames play it on, and the run's end tears
// it down.
#include <memory>
#include <vector>

#include "app/Replay.h"
#include "app/WindowLoop.h"
#include "app/WindowRun.h"
#include "ball/PlayerController.h"
#include "core/Base64.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "drivers/web/DataFiles.h"
#include "drivers/web/LocalStorage.h"
#include "drivers/web/PageEvents.h"
#include "drivers/web/PageLoop.h"
#include "drivers/web/Vibration.h"
#include "drivers/web/WebDevice.h"
#include "drivers/web/WebWindow.h"
#include "flow/GameController.h"
#include "platform/Resources.h"
#include "state/GlobalDataCenter.h"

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
    bool over = false;  // the ball is lost or the finish reached, as last told to the page
    PageRun(std::unique_ptr<web::WebWindow> w, TextOut& err, BotFactory bot)
        : window(std::move(w)), run(*window, err, bot) {}
};

// Where a shared link's replay is put for the run to play (the page's memory file system).
constexpr const char* kSharedReplayFile = "/tmp/shared-replay.rfr";

// A shared link's replay, checked and put where the run reads it: its file, or "" after
// telling the page in one line why the game starts without it.
std::string TakeSharedReplay() {
    std::string text = web::SharedReplayText();
    if (text.empty()) return "";
    std::string why;
    std::optional<std::string> bytes = DecodeBase64Url(text);
    Replay replay;
    if (!bytes)
        why = "its text is not base64url";
    else if (bytes->size() > kMaxReplayBytes)
        why = "it is too long";
    else if (std::string kept; DecodeReplay(*bytes, replay, &why) &&
                               !WriteWholeFile(kSharedReplayFile, *bytes, &kept))
        why = "it cannot be kept (" + kept + ")";
    if (why.empty()) return kSharedReplayFile;
    web::TellPage("note", "This replay link cannot be played: " + why + ".");
    Log::Warning("shared replay: " + why);
    return "";
}

// Whether the stored preferences say the first launch's frame-rate test has run. That test
// needs the display's real frame times, which a recorded run (fixed steps at the clock's pace)
// does not see: a page records its runs from then on.
bool QualityTestDone(web::TextStorage& storage, const Options& o) {
    if (o.noSave) return false;
    std::string error;
    std::optional<std::string> text = storage.Read("ringfall.prefs", error);
    if (!text) return false;
    Json prefs = Json::parse(*text, nullptr, false);
    return prefs.is_object() && prefs.contains("quality_test");
}

// Tells the page when a run can be shared ("shareable", with the replay of the run up to this
// frame, base64url, for the page's link) and when play goes on again ("playing").
void TellShareable(PageRun& r) {
    if (r.run.replaying()) return;
    GameController* gc = GameController::Instance();
    bool over =
        gc && (gc->m_finished || (gc->MPlayerController && gc->MPlayerController->IsPlayerDeath()));
    if (over == r.over) return;
    r.over = over;
    web::TellPage(over ? "shareable" : "playing",
                  over ? EncodeBase64Url(r.run.recordedReplay()) : std::string());
}

}  // namespace

int RunWindow(const Options& o, TextOut& err, BotFactory bot) {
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
    // A run is recorded, in memory, so that a win or a crash can be shared as a link (but for
    // the first launch's, whose frame-rate test needs the real frame times); a link's replay
    // plays as a spectator's run.
    Options page = o;
    if (page.replayFile.empty() && !page.autoplay && page.scriptFile.empty())
        page.replayFile = TakeSharedReplay();
    auto r = std::make_unique<PageRun>(std::move(window), err, bot);
    if (page.replayFile.empty()) page.record = QualityTestDone(*r->storage, page);
    // The page's files are gone at the next reload: a screenshot would be written nowhere.
    if (!page.screenshots.empty()) {
        Log::Warning("--screenshot: the browser has no folder to write to; no screenshots taken");
        page.screenshots.clear();
    }
    // The data folder's files from the last visit, before the run reads them (the quality
    // level, the remote settings' cache).
    r->files.Restore();
    int code = r->run.Start(page, WebServices());
    if (code && page.replayFile == kSharedReplayFile) {
        // Recorded with other content (another version of the game): said, and the game
        // starts without it.
        web::TellPage("note",
                      "This replay link is of another version of the game and cannot be played.");
        page.replayFile.clear();
        page.record = QualityTestDone(*r->storage, page);
        code = r->run.Start(page, WebServices());
    }
    if (code) return code;
    if (!page.replayFile.empty()) web::TellPage("replaying", "");

    PageRun* run = r.release();  // freed when the run ends
    web::RunPageLoop(
        [run](float dt) {
            run->run.Poll();
            bool more = run->run.Frame(dt, dt);
            run->run.Show();
            TellShareable(*run);
            if (++run->frames % kSaveEveryFrames == 0) run->files.Save();
            return more;
        },
        [run, &err] {
            // The level the replay ended on, which the page offers to play.
            int level = run->run.replaying() ? GlobalDataCenter::Instance()->level() : 0;
            int code = run->run.Finish();
            if (level)
                web::TellPage("replay-over", std::to_string(level) + " " + std::to_string(code));
            run->files.Save();
            err << "ringfall: the run is over (exit status " << code << ")\n";
            delete run;
        },
        &run->run.scene());
    return 0;
}

}  // namespace rf::app
