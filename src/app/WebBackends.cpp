#include "app/Backends.h"
#include "drivers/web/LocalStorage.h"
#include "drivers/web/PageLoop.h"
#include "drivers/web/WebHttpClient.h"

namespace rf::app {

// The build packs content/ as /content of the virtual file system.
std::string BuiltInContentDir() {
    return "/content";
}

// No zip reader in the browser: the game's content is plain files.
void AddPackageOpeners() {}

// Under node (the headless game) there is no localStorage: the run keeps its preferences in
// memory, as quietly as the desktop's file store, so its trace matches the desktop's.
std::unique_ptr<PrefStore> OpenPrefStore(const std::string&) {
    if (web::InNode()) return Prefs::CreateMemoryStore();
    return Prefs::CreateBrowserStore();
}

bool OwnDataFolder(const std::string&, std::unique_ptr<FolderLock>&, std::string*) {
    return true;
}

std::vector<std::string> PrefStoreFiles(const std::string&) {
    return {};
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    return web::CreateFetchHttpClient();
}

}  // namespace rf::app
