// The hash a replay checks its run against: the SHA-1 of the trace's lines as --trace writes
// them (TraceWriter), each with its line end, leaving out the log lines ("log") and the
// runner's own first and last lines ("run", "end"), which name the flags and the exit status
// rather than what the game did. docs/replay-format.md says how to work it out from a trace
// file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/Hash.h"

namespace rf::app {

class TraceHash {
public:
    // A line of the trace, for the event ev; the lines of events left out are ignored.
    void Line(std::string_view ev, std::string_view line);
    // Whether ev's lines count.
    static bool Counts(std::string_view ev);

    Hash::Sha1Digest Digest() const { return sha_.Digest(); }
    // The first two bytes of the digest so far, low byte first: a replay's check.
    uint16_t Check() const;

private:
    Hash::Sha1Stream sha_;
};

}  // namespace rf::app
