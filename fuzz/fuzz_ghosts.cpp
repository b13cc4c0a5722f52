// The ghosts' file of the data folder: any text reads into the ghosts of its good lines with
// short problems for the others, and what was read is written out and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/Ghosts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<rf::GhostRun> runs;
    bool shown = true;
    std::vector<std::string> problems;
    bool clean = rf::Ghosts::Parse(text, runs, shown, problems);
    if (clean != problems.empty()) std::abort();
    for (const std::string& p : problems)
        if (p.size() > 300 || p.find('\n') != std::string::npos) std::abort();
    for (const rf::GhostRun& r : runs)
        if (r.heights.empty() || r.heights.size() > rf::Ghosts::kMaxHeights) std::abort();
    std::string written = rf::Ghosts::Format(runs, shown, size_t{1} << 30);
    std::vector<rf::GhostRun> back;
    bool shownBack = !shown;
    problems.clear();
    if (!rf::Ghosts::Parse(written, back, shownBack, problems) || shownBack != shown ||
        back.size() != runs.size())
        std::abort();
    if (rf::Ghosts::Format(back, shown, size_t{1} << 30) != written) std::abort();
    return 0;
}
