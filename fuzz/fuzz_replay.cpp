// Replay files (--replay): any input is refused with one short line naming why, or read into a
// replay whose events read back one by one, and that writes out again to the same bytes (a
// replay has one spelling). Each input is read twice: as it is, its checksum checked, and with
// the checksum left unchecked, so that the fields behind it are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Replay.h"

namespace {

void Check(std::string_view bytes, bool checkSum) {
    rf::app::Replay r;
    std::string why;
    if (!rf::app::DecodeReplay(bytes, r, &why, checkSum)) {
        if (why.empty() || why.size() > 300 || why.find('\n') != std::string::npos) std::abort();
        return;
    }
    rf::app::ReplayEventReader reader(r.events, r.frames);
    rf::app::ReplayEvent e;
    uint64_t n = 0;
    long frame = 0;
    while (reader.Next(e, &why)) {
        if (e.frame < frame || e.frame < 1 || e.frame > r.frames) std::abort();
        frame = e.frame;
        ++n;
    }
    if (n != r.eventCount || !reader.atEnd()) std::abort();
    std::string again = rf::app::EncodeReplay(r);
    if (again.size() != bytes.size() ||
        again.compare(0, again.size() - 4, bytes.substr(0, bytes.size() - 4)) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes, true);
    Check(bytes, false);
    return 0;
}
