#include "bundles/MobileAssetBundleLoader.h"

#include <algorithm>
#include <filesystem>

#include "bundles/AssetBundleManager.h"
#include "bundles/RunTimeEncrypt.h"
#include "core/Excerpt.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "platform/Application.h"

namespace rf {

void MobileAssetBundleLoader::Start() {
    AssetBundleLoader::Start();
    if (_hasError) {
        state = State_Error;
        Error();
        return;
    }
    if (state == State_Complete) {
        Complete();  // reported again, to the handlers added since
        return;
    }
    if (state == State_Error) {
        Error();
        return;
    }
    if (state == State_Loading) return;
    AssetBundleManager* m = bundleManager.get();
    if (!m) return;
    if (m->loaderStartDepth >= kMaxDependencyDepth) {
        Log::Error("bundle " + bundleName + ": dependencies nested deeper than " +
                   std::to_string(kMaxDependencyDepth));
        Error();
        return;
    }
    state = State_Loading;
    _enqueued = false;
    if (!depLoaders) {
        depLoaders.emplace();
        if (bundleData)
            for (const auto& name : bundleData->dependencies)
                depLoaders->push_back(m->CreateLoader(std::string(name), ""));
        RefreshPrority();
    }
    _currentLoadingDepCount = 0;
    _startingDeps = true;
    ++m->loaderStartDepth;
    std::weak_ptr<AssetBundleLoader> self = weak_from_this();
    for (const auto& dep : *depLoaders) {
        if (dep->isComplete()) continue;
        // A dependency still in its own loop over dependencies is waiting for this loader
        // (a cycle): waiting for it in turn would stall both for ever.
        auto* mobile = dynamic_cast<MobileAssetBundleLoader*>(dep.get());
        if (mobile && mobile->_startingDeps) {
            auto label = [](const AssetBundleLoader& l) {
                return Excerpt(l.bundleData ? std::string(l.bundleData->shortName) : l.bundleName);
            };
            Log::Error("dep.all: bundle " + label(*this) + " depends on " + label(*dep) +
                       ", which needs it in turn (a circle of dependencies); " + label(*this) +
                       " is loaded without waiting for it");
            continue;
        }
        ++_currentLoadingDepCount;
        dep->onComplete.push_back([self](const std::shared_ptr<AssetBundleInfo>&) {
            if (auto s = self.lock())
                static_cast<MobileAssetBundleLoader*>(s.get())->OnDepComplete();
        });
        dep->Start();
    }
    --m->loaderStartDepth;
    _startingDeps = false;
    if (_currentLoadingDepCount == 0 && state == State_Loading && !_enqueued) {
        _enqueued = true;
        m->Enqueue(shared_from_this());
    }
}

void MobileAssetBundleLoader::OnDepComplete() {
    // A failed dependency counts as done: this bundle is still loaded.
    if (_currentLoadingDepCount <= 0) return;
    if (--_currentLoadingDepCount > 0 || _startingDeps || state != State_Loading || _enqueued)
        return;
    if (AssetBundleManager* m = bundleManager.get()) {
        _enqueued = true;
        m->Enqueue(shared_from_this());
    }
}

void MobileAssetBundleLoader::LoadBundle() {
    AssetBundleManager* m = bundleManager.get();
    _assetBundleSourceFile =
        m ? m->pathResolver->GetBundleSourceFile(m->services(), bundleName, true) : std::string();
    std::error_code ec;
    if (!_assetBundleCachedFile.empty() &&
        std::filesystem::is_regular_file(_assetBundleCachedFile, ec))
        LoadFromCachedFile();
    else
        LoadFromPackage();
}

void MobileAssetBundleLoader::LoadFromPackage() {
    if (state == State_Error) return;
    Download(_assetBundleSourceFile, true);
}

void MobileAssetBundleLoader::LoadFromCachedFile() {
    if (state == State_Error) return;
    if (AssetBundleManager* m = bundleManager.get())
        _assetBundleSourceFile =
            m->pathResolver->GetBundleSourceFile(m->services(), bundleName, false);
    Download(_assetBundleSourceFile, true);
}

void MobileAssetBundleLoader::Download(const std::string& address, bool descramble) {
    AssetBundleManager* m = bundleManager.get();
    if (!m) return;
    _loadAssetBundleWww = Application::StartDownload(m->services(), address);
    auto self = std::static_pointer_cast<MobileAssetBundleLoader>(shared_from_this());
    bool started = m->StartRoutine([self, address, descramble] {
        if (!self->_loadAssetBundleWww || !self->_loadAssetBundleWww->isDone()) return false;
        std::shared_ptr<rf::Download> www = std::move(self->_loadAssetBundleWww);
        if (!www->ok()) {
            self->Error();
            Log::Error("_loadAssetBundleWww error:" + address);
            Log::Warning(www->error());
            return true;
        }
        if (self->MakeBundle(www->TakeBytes(), descramble)) self->Complete();
        return true;
    });
    if (!started) Inactive();
}

void MobileAssetBundleLoader::Inactive() {
    // A read nobody would wait for: fail now rather than hold the slot for ever.
    _loadAssetBundleWww.reset();
    Log::Error("bundle " + bundleName + ": the bundle manager is not active");
    Error();
}

bool MobileAssetBundleLoader::MakeBundle(std::vector<uint8_t> bytes, bool descramble) {
    try {
        AssetBundleManager* m = bundleManager.get();
        if (!m) throw std::runtime_error("the bundle manager is gone");
        if (descramble) RunTimeEncrypt::EncyptOrDesAssetBunlde(m->services(), bytes);
        _bundle = ContentBundle::FromMemory(m->services(), std::move(bytes), bundleName);
    } catch (const std::exception& e) {
        // Not a bundle (damaged, or stored with another key): a failure, not an empty success.
        Log::Error("bundle " + bundleName + ": " + e.what());
        Error();
        return false;
    }
    return CheckHash();
}

bool MobileAssetBundleLoader::CheckHash() {
    // A whole bundle file can still be another one than was packed (replaced, or an older
    // build's): the index names the one it describes by its SHA-1.
    const std::vector<uint8_t>& file = _bundle->fileBytes();
    std::string actual = Hash::ToHex(Hash::Sha1(file.data(), file.size()));
    std::string_view recorded =
        bundleData ? std::string_view(bundleData->hash) : std::string_view();
    bool same = recorded.size() == actual.size() &&
                std::equal(actual.begin(), actual.end(), recorded.begin(), [](char a, char r) {
                    return a == (r >= 'A' && r <= 'F' ? static_cast<char>(r - 'A' + 'a') : r);
                });
    if (same) return true;
    Log::Error("bundle " + bundleName + ": the content hash " + actual + " is not the " +
               Excerpt(recorded) + " of the dependency index");
    _bundle->Unload(true);
    _bundle.reset();
    Error();
    return false;
}

void MobileAssetBundleLoader::Complete() {
    if (!bundleInfo) {
        AssetBundleManager* m = bundleManager.get();
        if (!m) return;
        state = State_Complete;
        bundleInfo = m->CreateBundleInfo(*this, nullptr, _bundle);
        bundleInfo->setIsReady(true);
        std::weak_ptr<AssetBundleLoader> self = weak_from_this();
        bundleInfo->onUnloaded = [self](AssetBundleInfo* abi) {
            if (auto s = self.lock())
                static_cast<MobileAssetBundleLoader*>(s.get())->OnBundleUnload(abi);
        };
        if (depLoaders)
            for (const auto& dep : *depLoaders) bundleInfo->AddDependency(dep->bundleInfo);
        _bundle.reset();
    }
    AssetBundleLoader::Complete();
}

void MobileAssetBundleLoader::Error() {
    _hasError = true;
    // The state and the info are settled before the base class is called, so code that it runs
    // sees a failed loader without an info.
    state = State_Error;
    bundleInfo.reset();
    AssetBundleLoader::Error();
}

void MobileAssetBundleLoader::OnBundleUnload(AssetBundleInfo*) {
    // Both resets are needed for a reload: State_None lets Start go past its early returns, and
    // the null info makes Complete build a new one.
    bundleInfo.reset();
    state = State_None;
    setPrority(0);
}

}  // namespace rf
