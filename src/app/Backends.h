// The backends that differ between the desktop program and the browser build; the build
// compiles one of DesktopBackends.cpp and WebBackends.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FolderLock.h"
#include "platform/HttpClient.h"
#include "platform/Prefs.h"

namespace rf::app {

// Where the content lies when no --content is given: empty for the platform's default (next
// to the program), the preloaded /content in the browser build.
std::string BuiltInContentDir();
// Registers the package readers the build has (zip archives on the desktop).
void AddPackageOpeners();
// The persistent preference store: SQLite in the data folder, or the browser's localStorage.
std::unique_ptr<PrefStore> OpenPrefStore(const std::string& dataDir);
// Makes this copy the owner of the data folder for as long as lock lives (FolderLock on the
// desktop; in the browser the page's tabs settle who owns the store before the game starts).
// False, with *why, when another copy owns the folder or its lock file is unusable: the run
// must not start then. A folder that takes no lock is said in the log, and the run goes on.
bool OwnDataFolder(const std::string& dataDir, std::unique_ptr<FolderLock>& lock, std::string* why);
// The files the store keeps in the data folder (none in the browser).
std::vector<std::string> PrefStoreFiles(const std::string& dataDir);
// The remote settings' HTTP client: libcurl, or the browser's fetch.
std::unique_ptr<HttpClient> CreateHttpClient();

}  // namespace rf::app
