// The loader for a name the dependency index does not know: it fails as soon as it starts.
#pragma once

#include "bundles/AssetBundleLoader.h"

namespace rf {

class MissAssetBundleLoader : public AssetBundleLoader {
public:
    // The asset path or file name that was asked for, for the log.
    std::string requested;

    void Start() override;
};

}  // namespace rf
