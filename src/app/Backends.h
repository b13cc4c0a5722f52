// The backends that differ between the desktop program and the browser build; the build
// compiles one of DesktopBackends.cpp and WebBackends.cpp.
#pragma once

#include <memory>

#include "platform/Prefs.h"

namespace rf::app {

// Settles where the content lies when no --content is given (the browser build's preloaded
// files) and registers the package readers the build has (zip archives on the desktop).
void PrepareFiles();
// The persistent preference store: SQLite in the data folder, or the browser's localStorage.
std::unique_ptr<PrefStore> OpenPrefStore();

}  // namespace rf::app
