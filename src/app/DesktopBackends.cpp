#include <filesystem>

#include "app/Backends.h"
#include "app/Runner.h"
#include "platform/Package.h"
#include "platform/Resources.h"
#include "platform/curl/CurlHttpClient.h"
#include "platform/sqlite/SqlitePrefStore.h"
#include "platform/zip/ZipPackage.h"

namespace rf::app {

int RunProgram(const Options& options, std::ostream& err) { return Run(options, err); }

std::string BuiltInContentDir() { return ""; }

void AddPackageOpeners() { Package::AddOpener(&ZipPackage::OpenIfZip); }

std::unique_ptr<PrefStore> OpenPrefStore() {
    return Prefs::CreateSqliteStore((std::filesystem::path(Resources::DataDir()) / "prefs.db").string());
}

std::unique_ptr<HttpClient> CreateHttpClient() { return CreateCurlHttpClient(); }

}  // namespace rf::app
