// The backends that differ between the desktop program and the browser build; the build
// compiles one of DesktopBackends.cpp and WebBackends.cpp.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/Flags.h"
#include "platform/HttpClient.h"
#include "platform/Prefs.h"

namespace rf::app {

// Runs the program as the options say and returns its exit status: to the end of the run on
// the desktop and under node; in a page it starts the run, which the browser's animation
// frames play on after this returns 0.
int RunProgram(const Options& options, std::ostream& err);

// Where the content lies when no --content is given: empty for the platform's default (next
// to the program), the preloaded /content in the browser build.
std::string BuiltInContentDir();
// Registers the package readers the build has (zip archives on the desktop).
void AddPackageOpeners();
// The persistent preference store: SQLite in the data folder, or the browser's localStorage.
std::unique_ptr<PrefStore> OpenPrefStore();
// The remote settings' HTTP client: libcurl, or the browser's fetch.
std::unique_ptr<HttpClient> CreateHttpClient();

}  // namespace rf::app
