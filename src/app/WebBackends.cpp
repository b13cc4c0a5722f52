#include "app/App.h"
#include "app/Backends.h"
#include "app/Runner.h"
#include "platform/Device.h"
#include "platform/Haptics.h"
#include "platform/Resources.h"
#include "platform/web/DataFiles.h"
#include "platform/web/LocalStorage.h"
#include "platform/web/PageLoop.h"
#include "platform/web/Vibration.h"
#include "platform/web/WebDevice.h"
#include "platform/web/WebHttpClient.h"

namespace rf::app {

int RunProgram(const Options& options, std::ostream& err) {
    if (web::InNode()) return Run(options, err);
    // Lives as long as the run, past main: the data folder's files kept in the browser, and
    // the application.
    struct PageRun {
        std::unique_ptr<web::TextStorage> storage = web::CreateLocalStorage();
        web::DataFiles files{*storage, Resources::DataDir()};
        App app;
        long frames = 0;
        explicit PageRun(std::ostream& err) : app(err) {}
    };
    auto* run = new PageRun(err);
    run->files.Restore();
    if (int code = run->app.Init(options)) {
        delete run;
        return code;
    }
    Haptics::Install(&web::Vibrate);
    Device::Install(web::CreateWebDevice());
    web::RunPageLoop(
        [run](float dt) {
            bool more = run->app.Tick(dt, dt);
            if (++run->frames % 60 == 0) run->files.Save();  // about once a second
            return more;
        },
        [run, &err] {
            int code = run->app.Shutdown();
            run->files.Save();
            err << "ringfall: the run is over (exit status " << code << ")" << std::endl;
            delete run;
        });
    return 0;
}

// The build packs content/ as /content of the virtual file system.
std::string BuiltInContentDir() { return "/content"; }

// No zip reader in the browser: the game's content is plain files.
void AddPackageOpeners() {}

// Under node (the headless game) there is no localStorage: the run keeps its preferences in
// memory, as quietly as the desktop's file store, so its trace matches the desktop's.
std::unique_ptr<PrefStore> OpenPrefStore() {
    if (web::InNode()) return Prefs::CreateMemoryStore();
    return Prefs::CreateBrowserStore();
}

std::unique_ptr<HttpClient> CreateHttpClient() { return web::CreateFetchHttpClient(); }

}  // namespace rf::app
