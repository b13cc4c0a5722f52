// A loader for packages whose bundles are stored as they are (not scrambled): it loads the
// bundle file from the package in the background instead of downloading it. The manager
// does not make these; a manager subclass may, through CreateLoader().
#pragma once

#include "bundles/MobileAssetBundleLoader.h"
#include "platform/ContentBundle.h"

namespace rf {

class AndroidAssetBundleLoader : public MobileAssetBundleLoader {
public:
    void LoadFromPackage() override;

private:
    std::shared_ptr<ContentBundleRequest> _request;
};

}  // namespace rf
