/*
 * Filters trace lines by event name into a running SHA-1 that can be read between lines.
 */
#include "app/TraceHash.h"

namespace rf::app {

bool TraceHash::Counts(std::string_view ev) {
    return ev != "log" && ev != "run" && ev != "end";
}

void TraceHash::Line(std::string_view ev, std::string_view line) {
    if (Counts(ev)) sha_.Add(line);
}

uint16_t TraceHash::Check() const {
    Hash::Sha1Digest d = sha_.Digest();
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(d[0] | d[1] << 8);
}

}  // namespace rf::app
