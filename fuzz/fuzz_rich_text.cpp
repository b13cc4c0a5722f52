// Label text with colour tags: any input parses, the runs cover the visible text exactly, in
// order, and the visible text is the input with some tags taken out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string out;
    std::vector<rf::TextRun> runs;
    rf::ParseRichText(in, rf::ColorRGBA::white(), out, runs);
    if (out.size() > in.size()) std::abort();
    size_t covered = 0;
    for (const rf::TextRun& r : runs) {
        if (r.begin != covered || r.length == 0) std::abort();
        covered += r.length;
    }
    if (covered != out.size()) std::abort();
    // Every visible byte appears in the input in the same order.
    size_t j = 0;
    for (char c : out) {
        while (j < in.size() && in[j] != c) ++j;
        if (j++ >= in.size()) std::abort();
    }
    return 0;
}
