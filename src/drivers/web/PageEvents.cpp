/*
 * Passes text between the game and its page through Module: events go out to a handler, a replay
 * comes in through a heap buffer.
 */
#include "drivers/web/PageEvents.h"

#include <emscripten.h>

#include <cstdlib>

namespace rf::web {

namespace {

// clang-format off
EM_JS(char*, rf_shared_replay, (), {
    var t = typeof Module['rfSharedReplay'] === 'string' ? Module['rfSharedReplay'] : '';
    var n = lengthBytesUTF8(t) + 1;
    var buf = _malloc(n);
    stringToUTF8(t, buf, n);
    return buf;
});
// clang-format on

}  // namespace

void TellPage(const std::string& name, const std::string& text) {
    // clang-format off
    EM_ASM({
        if (Module['rfEvent']) Module['rfEvent'](UTF8ToString($0), UTF8ToString($1));
    }, name.c_str(), text.c_str());
    // clang-format on
}

}  // namespace rf::web

namespace rf::web {

std::string SharedReplayText() {
    char* p = rf_shared_replay();
    // Copied before the free: the script side took the buffer with _malloc and leaves it to this
    // caller.
    std::string s = p;
    free(p);
    return s;
}

}  // namespace rf::web
