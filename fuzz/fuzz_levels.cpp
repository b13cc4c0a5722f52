// The "levels" text resource: any input either reads into a catalogue, which writes out and
// reads back the same, or raises std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tower/LevelConfigList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rf::LevelConfigList list;
    try {
        list =
            rf::LevelConfigList::FromJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::string written = list.ToJson();
    if (rf::LevelConfigList::FromJson(written).ToJson() != written) std::abort();
    return 0;
}
