// The game in a window: opens the window and the GL renderer, runs the application's frames
// at the display's pace, feeds the device's presses into the game and writes the screenshots
// the options ask for.
#pragma once

#include <ostream>

#include "app/App.h"
#include "app/Flags.h"

namespace rf::app {

// Plays until the window is closed (Escape, the close button) or the run ends, and returns
// the exit status: 0 done, 1 failed, 2 bad setup, among them no display to open a window on.
int RunWindow(const Options& options, std::ostream& err, BotFactory bot = nullptr);

}  // namespace rf::app
