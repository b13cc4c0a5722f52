#include <filesystem>

#include "app/Backends.h"
#include "drivers/curl/CurlHttpClient.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "drivers/zip/ZipPackage.h"
#include "platform/Package.h"
#include "platform/Resources.h"

namespace rf::app {

std::string BuiltInContentDir() {
    return "";
}

void AddPackageOpeners() {
    Package::AddOpener(&ZipPackage::OpenIfZip);
}

std::unique_ptr<PrefStore> OpenPrefStore() {
    return Prefs::CreateSqliteStore(
        (std::filesystem::path(Resources::DataDir()) / "prefs.db").string());
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    return CreateCurlHttpClient();
}

}  // namespace rf::app
