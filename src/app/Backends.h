// The backends that differ between the desktop program and the browser build; the build
// compiles one of DesktopBackends.cpp and WebBackends.cpp.
#pragma once

#include <memory>
#include <string>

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
// The remote settings' HTTP client: libcurl, or the browser's fetch.
std::unique_ptr<HttpClient> CreateHttpClient();

}  // namespace rf::app
