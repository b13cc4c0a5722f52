// The binary-form reader of the dependency index: "ABDB", a table of full names, then
// records whose full name and dependencies are indices into that table. Integers are
// 32-bit little-endian; strings are a 7-bit-group length and UTF-8 bytes.
#pragma once

#include "bundles/AssetBundleDataReader.h"

namespace rf {

class AssetBundleDataBinaryReader : public AssetBundleDataReader {
public:
    // As the text reader: no tag leaves the index empty; a truncated record, a length or
    // count beyond the bytes left, or an index outside the name table throws BundleReadError.
    void Read(ByteStream& fs) override;
};

}  // namespace rf
