// One bundle's record in the dependency index: its names, content hash, kind and the full
// names of the bundles it depends on.
//
// The names are strings over a memory resource. A record the readers make keeps its names in
// the arena of its block of records, so that reading 10,000 records costs a few hundred
// allocations, not tens of thousands; any other record uses the default heap, as std::string
// does. A copy of a record uses the default heap; a record moved from keeps its resource, so
// records made by a reader are only read through the pointers it hands out. Read a name as a
// std::string_view, or make a std::string of it.
#pragma once

#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "bundles/AssetBundleExportType.h"

namespace rf {

struct AssetBundleData {
    AssetBundleData() = default;
    // A record whose names (and their list) take their memory from names.
    explicit AssetBundleData(std::pmr::memory_resource* names)
        : shortName(names), fullName(names), hash(names), debugName(names), dependencies(names) {}

    std::pmr::string shortName;
    std::pmr::string fullName;  // the key of the index: the bundle's file name
    std::pmr::string hash;
    std::pmr::string debugName;
    AssetBundleExportType compositeType = AssetBundleExportType::Asset;
    bool isAnalyzed = false;
    std::pmr::vector<std::pmr::string> dependencies;  // full names, in file order
    // The records of dependencies, same order, once analysed; an entry is empty when the
    // index has no record of that name. Weak: the index owns the records.
    std::optional<std::vector<std::weak_ptr<AssetBundleData>>> dependList;
};

}  // namespace rf
