#include "bundles/IOSAssetBundleLoader.h"

#include "bundles/AssetBundleManager.h"
#include "core/Log.h"
#include "platform/Application.h"

namespace rf {

void IOSAssetBundleLoader::LoadFromPackage() {
    AssetBundleManager* m = bundleManager.get();
    if (!m || state == State_Error) return;
    _assetBundleSourceFile = m->pathResolver->GetBundleSourceFile(m->services(), bundleName, false);
    _iosWww = Application::StartDownload(m->services(), _assetBundleSourceFile);
    auto self = std::static_pointer_cast<IOSAssetBundleLoader>(shared_from_this());
    bool started = m->StartRoutine([self] {
        if (!self->_iosWww || !self->_iosWww->isDone()) return false;
        std::shared_ptr<rf::Download> www = std::move(self->_iosWww);
        if (!www->ok()) {
            Log::Error("_loadAssetBundleWww error:" + self->_assetBundleSourceFile);
            Log::Warning(www->error());
            // Reported as a failure: a loader left loading would hold its request slot and
            // keep the batch from ever ending.
            self->Error();
            return true;
        }
        if (self->MakeBundle(www->TakeBytes(), true)) self->Complete();
        return true;
    });
    if (!started) Inactive();
}

}  // namespace rf
