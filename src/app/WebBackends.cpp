#include "app/App.h"
#include "app/Backends.h"
#include "app/Runner.h"
#include "platform/Device.h"
#include "platform/Haptics.h"
#include "platform/web/LocalStorage.h"
#include "platform/web/PageLoop.h"
#include "platform/web/Vibration.h"
#include "platform/web/WebDevice.h"
#include "platform/web/WebHttpClient.h"

namespace rf::app {

int RunProgram(const Options& options, std::ostream& err) {
    if (web::InNode()) return Run(options, err);
    App* app = new App(err);  // lives as long as the run, past main
    if (int code = app->Init(options)) {
        delete app;
        return code;
    }
    Haptics::Install(&web::Vibrate);
    Device::Install(web::CreateWebDevice());
    web::RunPageLoop([app](float dt) { return app->Tick(dt, dt); },
                     [app, &err] {
                         int code = app->Shutdown();
                         err << "ringfall: the run is over (exit status " << code << ")" << std::endl;
                         delete app;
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
