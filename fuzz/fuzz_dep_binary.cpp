// Binary dependency files ("ABDB"), through the manager's choice of reader: any input
// either reads or raises BundleReadError.
#include <cstddef>
#include <cstdint>

#include "bundles/AssetBundleManager.h"
#include "bundles/BundleReadError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rf::ByteStream s(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<rf::AssetBundleDataReader> r = rf::AssetBundleManager::CreateReader(s);
    if (!r) return 0;
    try {
        r->Read(s);
    } catch (const rf::BundleReadError&) {
        return 0;
    }
    r->Analyze();
    return 0;
}
