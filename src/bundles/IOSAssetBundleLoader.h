// A loader that reads the stored bundle by its file path inside the package (not by the
// download address), descrambles it and makes the bundle in memory. The manager does not
// make these; a manager subclass may, through CreateLoader().
#pragma once

#include "bundles/MobileAssetBundleLoader.h"

namespace rf {

class IOSAssetBundleLoader : public MobileAssetBundleLoader {
public:
    void LoadFromPackage() override;

private:
    std::shared_ptr<rf::Download> _iosWww;
};

}  // namespace rf
