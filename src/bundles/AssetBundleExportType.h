// The kind of a bundle as the dependency file records it (a 32-bit int in both forms).
#pragma once

#include <cstdint>
#include <string>

namespace rf {

enum class AssetBundleExportType : int32_t { Asset = 1, Root = 2, RootAsset = 3, Standalone = 4 };

// "Asset", "Root", "RootAsset", "Standalone", or the number for any other value.
std::string ExportTypeName(AssetBundleExportType t);

}  // namespace rf
