/*
 * Reads a file in chunks of up to 64 KiB, growing the buffer ahead of each fread and trimming it
 * at the end to what arrived.
 */
#include "core/ReadFile.h"

#include <algorithm>
#include <cstdio>

namespace rf {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    constexpr size_t kChunk = 64 * 1024;
    const size_t most = limit + 1;
    size_t n = 0;
    do {
        bytes.resize(n + std::min(kChunk, most - n));
        size_t got = std::fread(bytes.data() + n, 1, bytes.size() - n, f);
        n += got;
        if (got == 0) break;
    } while (n < most);
    bytes.resize(n);
    // A count of zero ends the loop at end of file and on a read error alike; ferror tells them
    // apart and has to be asked before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace rf
