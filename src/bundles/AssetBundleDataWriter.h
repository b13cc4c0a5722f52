// Writes dependency files in either form from records (the packing tool, tests).
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bundles/AssetBundleData.h"
#include "bundles/AssetBundleDataReader.h"

namespace rf::AssetBundleDataWriter {

// "ABDT" form, lines ending in "\r\n", closing line "-". Throws std::invalid_argument for
// a name that holds a line break or a record whose debugName is empty (either would be
// read back differently).
std::vector<uint8_t> WriteText(const std::vector<AssetBundleData>& records);
// "ABDB" form; the name table holds each full name once, in order of first use.
std::vector<uint8_t> WriteBinary(const std::vector<AssetBundleData>& records);

// The index as one line of JSON, {"records": [{"debugName", "fullName", "shortName", "hash",
// "compositeType", "dependencies"}, ...], "shortNames": {short: full}}, both in the order of
// first appearance (what `ringfall-bundle inspect` prints). Bytes that are not UTF-8 become
// U+FFFD. Written to out as the index is walked, a record at a time.
void WriteIndexLine(const AssetBundleDataReader& index, std::ostream& out);

}  // namespace rf::AssetBundleDataWriter
