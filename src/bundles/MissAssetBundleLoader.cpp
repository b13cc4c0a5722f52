#include "bundles/MissAssetBundleLoader.h"

#include "core/Log.h"

namespace rf {

void MissAssetBundleLoader::Start() {
    AssetBundleLoader::Start();
    state = State_Error;
    Log::Warning("no bundle for \"" + requested + "\" in the dependency index");
    Error();
}

}  // namespace rf
