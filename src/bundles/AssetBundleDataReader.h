// The dependency index ("dep.all") and its text-form reader: records by full name, full
// names by short name, and the analysis that links each record to its dependencies.
//
// Text form: "ABDT" and a line end, then per record the lines debugName, fullName,
// shortName, hash, compositeType, n, n dependency full names, and one closing line. The
// index ends at the end of the text or at an empty line where a record would start.
#pragma once

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bundles/AssetBundleData.h"
#include "bundles/ByteStream.h"
#include "bundles/NameMap.h"

namespace rf {

class AssetBundleDataReader {
public:
    // Keys and names point into the records, which the reader keeps: the names of a record
    // must not change once it is read. Both iterate in the order of first appearance.
    using InfoMap = NameMap<std::shared_ptr<AssetBundleData>>;
    using ShortNameMap = NameMap<const std::pmr::string*>;

    AssetBundleDataReader() = default;
    virtual ~AssetBundleDataReader() = default;
    AssetBundleDataReader(const AssetBundleDataReader&) = delete;
    AssetBundleDataReader& operator=(const AssetBundleDataReader&) = delete;

    // Full name -> record.
    const InfoMap& infoMap() const { return infoMap_; }
    // Short name -> full name (of the first record with that short name).
    const ShortNameMap& shortName2FullName() const { return shortName2FullName_; }

    // Fills the index from fs and closes it. A file without the tag leaves the index empty;
    // a cut-short record, a bad number or a bad count throws BundleReadError.
    virtual void Read(ByteStream& fs);

    // nullptr when fullName is not in the index.
    std::shared_ptr<AssetBundleData> GetAssetBundleInfo(std::string_view fullName) const;
    // nullptr when shortName is not in the index.
    const std::pmr::string* GetFullName(std::string_view shortName) const;
    std::shared_ptr<AssetBundleData> GetAssetBundleInfoByShortName(
        std::string_view shortName) const;

    // Builds every record's dependList, depth first; cycles end at records already seen.
    void Analyze();

    // Records in the order their full names first appeared in the file.
    std::vector<std::shared_ptr<AssetBundleData>> Records() const;

protected:
    // Adds a record: the first record of a short name keeps it, a later record of a full
    // name replaces the earlier one (in the earlier one's place).
    void Add(std::shared_ptr<AssetBundleData> r);
    // Room for about n records (a size already checked against the bytes of the file).
    void Reserve(size_t n);
    // A new, empty record. Records are made in blocks that their pointers share.
    std::shared_ptr<AssetBundleData> NewRecord();

private:
    InfoMap infoMap_;
    ShortNameMap shortName2FullName_;
    std::vector<std::shared_ptr<AssetBundleData>> replaced_;  // still named by map keys
    static constexpr size_t kBlock = 128;
    // Records made together, with the arena their names live in (declared first, so that it
    // outlives them).
    struct Block {
        std::pmr::monotonic_buffer_resource names{kBlock * 256};
        std::vector<AssetBundleData> records;  // room for kBlock reserved up front: never moves
    };
    std::shared_ptr<Block> block_;
    size_t blockUsed_ = kBlock;
};

}  // namespace rf
