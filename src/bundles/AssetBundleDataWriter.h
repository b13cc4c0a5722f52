// Writes dependency files in either form from records (the packing tool, tests).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bundles/AssetBundleData.h"

namespace rf::AssetBundleDataWriter {

// "ABDT" form, lines ending in "\r\n", closing line "-". Throws std::invalid_argument for
// a name that holds a line break or a record whose debugName is empty (either would be
// read back differently).
std::vector<uint8_t> WriteText(const std::vector<AssetBundleData>& records);
// "ABDB" form; the name table holds each full name once, in order of first use.
std::vector<uint8_t> WriteBinary(const std::vector<AssetBundleData>& records);

}  // namespace rf::AssetBundleDataWriter
