// Text dependency files ("ABDT"): any input either reads or raises BundleReadError.
#include <cstddef>
#include <cstdint>

#include "bundles/AssetBundleDataReader.h"
#include "bundles/BundleReadError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rf::ByteStream s(std::vector<uint8_t>(data, data + size));
    rf::AssetBundleDataReader r;
    try {
        r.Read(s);
    } catch (const rf::BundleReadError&) {
        return 0;
    }
    r.Analyze();
    for (const auto& rec : r.Records()) r.GetAssetBundleInfoByShortName(rec->shortName);
    return 0;
}
