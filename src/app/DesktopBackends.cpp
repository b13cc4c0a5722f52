/*
 * Supplies the desktop side of the backend functions: zip packages, an SQLite preference store,
 * the folder lock and an HTTP client. The store and the list of its files share one path helper,
 * so both name the same prefs.db.
 */
#include <filesystem>

#include "app/Backends.h"
#include "app/Parts.h"
#include "core/Log.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "platform/Package.h"

namespace rf::app {

std::string BuiltInContentDir() {
    return "";
}

void AddPackageOpeners() {
    Package::AddOpener(&parts::OpenZipPackage);
}

namespace {
std::string PrefsPath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "prefs.db").string();
}
}  // namespace

std::unique_ptr<PrefStore> OpenPrefStore(const std::string& dataDir) {
    return Prefs::CreateSqliteStore(PrefsPath(dataDir));
}

bool OwnDataFolder(const std::string& dataDir, std::unique_ptr<FolderLock>& lock,
                   std::string* why) {
    switch (FolderLock::Take(dataDir, lock, why)) {
        case FolderLock::Result::Held:
            return true;
        // The run still starts without a lock; an empty why leaves nothing to log.
        case FolderLock::Result::NoLock:
            if (!why->empty())
                Log::Notice(*why + "; two copies of the game could share the folder");
            return true;
        default:
            return false;
    }
}

std::vector<std::string> PrefStoreFiles(const std::string& dataDir) {
    std::string db = PrefsPath(dataDir);
    // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
    // under these suffixes.
    return {db, db + "-wal", db + "-shm", db + "-journal"};
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    return parts::CreateHttpClient();
}

}  // namespace rf::app
