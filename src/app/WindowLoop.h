// The game in a window: the desktop's (WindowLoop.cpp) or the page's canvas in the browser build
// (WebWindowLoop.cpp), each run through WindowRun at its own pace.
#pragma once

#include "app/App.h"
#include "app/Flags.h"
#include "core/TextOut.h"

namespace rf::app {

// Plays until the window is closed (Escape, the close button) or the run ends, and returns
// the exit status: 0 done, 1 failed, 2 bad setup, among them no display to open a window on.
// In the browser it returns 0 once the run is started; the page's frames play it on.
int RunWindow(const Options& options, TextOut& err, BotFactory bot = nullptr);

}  // namespace rf::app
