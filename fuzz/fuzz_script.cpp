// Input scripts of the headless runner: any input either parses into events whose times
// never go back, or raises ScriptError with a short message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<rf::app::ScriptEvent> events;
    try {
        events = rf::app::ParseScript(std::string(reinterpret_cast<const char*>(data), size),
                                      "fuzz.script");
    } catch (const rf::app::ScriptError& e) {
        if (std::string(e.what()).size() > 300) std::abort();
        return 0;
    }
    for (size_t i = 1; i < events.size(); ++i)
        if (events[i].time < events[i - 1].time || events[i].line <= events[i - 1].line)
            std::abort();
    return 0;
}
