#include <emscripten.h>

#include "app/Backends.h"
#include "platform/web/LocalStorage.h"

namespace rf::app {

// The build packs content/ as /content of the virtual file system.
std::string BuiltInContentDir() { return "/content"; }

// No zip reader in the browser: the game's content is plain files.
void AddPackageOpeners() {}

// Under node (the headless game) there is no localStorage: the run keeps its preferences in
// memory, as quietly as the desktop's file store, so its trace matches the desktop's.
std::unique_ptr<PrefStore> OpenPrefStore() {
    if (EM_ASM_INT({ return ENVIRONMENT_IS_NODE ? 1 : 0; })) return Prefs::CreateMemoryStore();
    return Prefs::CreateBrowserStore();
}

}  // namespace rf::app
