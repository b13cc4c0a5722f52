/*
 * Hands a run with a window to parts::RunWindow, and otherwise steps an App by a fixed 1/fps until
 * Tick returns false.
 */
#include "app/Runner.h"

#include "app/App.h"
#include "app/Parts.h"

namespace rf::app {

int Run(const Options& options, TextOut& err, BotFactory bot) {
    if (!options.headless) return parts::RunWindow(options, err, bot);
    App app(err, bot);
    if (int code = app.Init(options)) return code;
    const float dt = static_cast<float>(1.0 / options.fps);
    while (app.Tick(dt, dt)) {
    }
    return app.Shutdown();
}

}  // namespace rf::app
