// The headless program: the application ticked at the options' frame rate, as fast as the
// machine goes, until the run is over.
#pragma once

#include "app/App.h"
#include "app/Flags.h"
#include "core/TextOut.h"

namespace rf::app {

// Runs the game as the options say and returns the exit status (0 done, 1 failed, 2 bad
// setup such as an unreadable file). Messages for the user go to err, one line each.
// bot plays --autoplay runs (none: --autoplay is refused). The run's services (preference
// store, input handlers, data and content folders, ...) are its own and go with it; when it
// returns, the trace sink and log listeners are as they were before.
int Run(const Options& options, TextOut& err, BotFactory bot = nullptr);

}  // namespace rf::app
