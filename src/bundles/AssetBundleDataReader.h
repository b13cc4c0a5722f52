// The dependency index ("dep.all") and its text-form reader: records by full name, full
// names by short name, and the analysis that links each record to its dependencies.
//
// Text form: "ABDT" and a line end, then per record the lines debugName, fullName,
// shortName, hash, compositeType, n, n dependency full names, and one closing line. The
// index ends at the end of the text or at an empty line where a record would start.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bundles/AssetBundleData.h"
#include "bundles/ByteStream.h"

namespace rf {

class AssetBundleDataReader {
public:
    virtual ~AssetBundleDataReader() = default;

    std::unordered_map<std::string, std::shared_ptr<AssetBundleData>> infoMap;
    std::unordered_map<std::string, std::string> shortName2FullName;

    // Fills the index from fs and closes it. A file without the tag leaves the index empty;
    // a cut-short record, a bad number or a bad count throws BundleReadError.
    virtual void Read(ByteStream& fs);

    // nullptr when fullName is not in the index.
    std::shared_ptr<AssetBundleData> GetAssetBundleInfo(const std::string& fullName) const;
    // nullptr when shortName is not in the index.
    const std::string* GetFullName(const std::string& shortName) const;
    std::shared_ptr<AssetBundleData> GetAssetBundleInfoByShortName(const std::string& shortName) const;

    // Builds every record's dependList, depth first; cycles end at records already seen.
    void Analyze();

    // Records in the order their full names first appeared in the file.
    std::vector<std::shared_ptr<AssetBundleData>> Records() const;
    // Short names in the order they first appeared, each with its full name.
    std::vector<std::pair<std::string, std::string>> ShortNames() const;

protected:
    // Adds a record: the first record of a short name keeps it, a later record of a full
    // name replaces the earlier one (in the earlier one's place).
    void Add(std::shared_ptr<AssetBundleData> r);

private:
    std::vector<std::string> order_;
    std::vector<std::string> shortOrder_;
};

}  // namespace rf
