#include <filesystem>

#include "app/Backends.h"
#include "app/Parts.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "platform/Package.h"
#include "platform/Resources.h"

namespace rf::app {

std::string BuiltInContentDir() {
    return "";
}

void AddPackageOpeners() {
    Package::AddOpener(&parts::OpenZipPackage);
}

std::unique_ptr<PrefStore> OpenPrefStore() {
    return Prefs::CreateSqliteStore(
        (std::filesystem::path(Resources::DataDir()) / "prefs.db").string());
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    return parts::CreateHttpClient();
}

}  // namespace rf::app
