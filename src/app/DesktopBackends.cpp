#include <filesystem>

#include "app/Backends.h"
#include "drivers/curl/CurlHttpClient.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "drivers/zip/ZipPackage.h"
#include "platform/Package.h"

namespace rf::app {

std::string BuiltInContentDir() {
    return "";
}

void AddPackageOpeners() {
    Package::AddOpener(&ZipPackage::OpenIfZip);
}

std::unique_ptr<PrefStore> OpenPrefStore(const std::string& dataDir) {
    return Prefs::CreateSqliteStore((std::filesystem::path(dataDir) / "prefs.db").string());
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    return CreateCurlHttpClient();
}

}  // namespace rf::app
