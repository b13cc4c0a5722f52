// Progress of the bundle manager's current batch of loads, handed to its onProgress.
#pragma once

#include <cstdint>

namespace rf {

class AssetBundleLoader;

struct AssetBundleLoadProgress {
    float percent = 0;                          // not written by the manager
    int32_t total = 0;                          // loaders requested for the batch so far
    int32_t complete = 0;                       // of those, finished (loaded or failed)
    const AssetBundleLoader* loader = nullptr;  // the one that just finished
};

}  // namespace rf
