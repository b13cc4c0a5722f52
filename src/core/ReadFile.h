// Reading a whole file through C's stdio (std::ifstream would bring libc++'s streams into the
// browser build, TextOut.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rf {

// Replaces bytes with the contents of the file at path; false when it cannot be opened or a
// read fails. Reads at most limit + 1 bytes, so that more than limit means a longer file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                   size_t limit = SIZE_MAX - 1);

}  // namespace rf
