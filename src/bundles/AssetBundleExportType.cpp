/*
 * Turns the kind of a bundle into text, falling back to the decimal number, so that a value
 * outside the enum such as 7 comes out as "7".
 */
#include "bundles/AssetBundleExportType.h"

namespace rf {

std::string ExportTypeName(AssetBundleExportType t) {
    switch (t) {
        case AssetBundleExportType::Asset:
            return "Asset";
        case AssetBundleExportType::Root:
            return "Root";
        case AssetBundleExportType::RootAsset:
            return "RootAsset";
        case AssetBundleExportType::Standalone:
            return "Standalone";
    }
    return std::to_string(static_cast<int32_t>(t));
}

}  // namespace rf
