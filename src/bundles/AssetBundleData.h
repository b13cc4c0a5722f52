// One bundle's record in the dependency index: its names, content hash, kind and the full
// names of the bundles it depends on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundles/AssetBundleExportType.h"

namespace rf {

struct AssetBundleData {
    std::string shortName;
    std::string fullName;  // the key of the index: the bundle's file name
    std::string hash;
    std::string debugName;
    AssetBundleExportType compositeType = AssetBundleExportType::Asset;
    std::vector<std::string> dependencies;  // full names, in file order
    bool isAnalyzed = false;
    // The records of dependencies, same order, once analysed; an entry is empty when the
    // index has no record of that name. Weak: the index owns the records.
    std::optional<std::vector<std::weak_ptr<AssetBundleData>>> dependList;
};

}  // namespace rf
