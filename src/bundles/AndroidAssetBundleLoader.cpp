/*
 * Starts an asynchronous load of the bundle's file and has a routine on the manager poll it, which
 * then ends in Error or, once the hash check passes, in Complete.
 */
#include "bundles/AndroidAssetBundleLoader.h"

#include "bundles/AssetBundleManager.h"
#include "core/Log.h"

namespace rf {

void AndroidAssetBundleLoader::LoadFromPackage() {
    AssetBundleManager* m = bundleManager.get();
    if (!m || state == State_Error) return;
    _assetBundleSourceFile = m->pathResolver->GetBundleSourceFile(m->services(), bundleName, false);
    _request = ContentBundle::LoadFromFileAsync(m->services(), _assetBundleSourceFile);
    // The routine holds a shared pointer, so the loader outlives its other owners while the load
    // runs.
    auto self = std::static_pointer_cast<AndroidAssetBundleLoader>(shared_from_this());
    bool started = m->StartRoutine([self] {
        if (!self->_request || !self->_request->isDone()) return false;
        // Taking the request out of the member frees it when this call returns.
        std::shared_ptr<ContentBundleRequest> req = std::move(self->_request);
        self->_bundle = req->bundle();
        // A file that is missing or not a bundle ends the load in error, not with no bundle.
        if (!self->_bundle) {
            Log::Error("bundle " + self->bundleName + ": " + req->error());
            self->Error();
            return true;
        }
        if (self->CheckHash()) self->Complete();
        return true;
    });
    if (!started) Inactive();
}

}  // namespace rf
