// The window part: the window loop (ringfall-window.so on the desktop, linked in elsewhere).
#include "app/Parts.h"
#include "app/WindowLoop.h"

extern "C" int ringfall_run_window(const rf::app::Options* options, rf::TextOut* err,
                                   rf::app::BotFactory bot) {
    return rf::app::RunWindow(*options, *err, bot);
}
