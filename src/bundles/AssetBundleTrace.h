// One step of the bundle manager's work, for tools that show it (ringfall-bundle load):
// "start", "enqueue", "load", "complete", "error", "progress" or "unload".
#pragma once

#include <string>

namespace rf {

class AssetBundleLoader;
class AssetBundleInfo;
struct AssetBundleLoadProgress;

struct AssetBundleTrace {
    const char* event;
    const AssetBundleLoader* loader = nullptr;          // all but "unload"
    const AssetBundleInfo* info = nullptr;              // "unload"
    const AssetBundleLoadProgress* progress = nullptr;  // "progress"
};

}  // namespace rf
