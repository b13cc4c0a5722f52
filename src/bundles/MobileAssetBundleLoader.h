// The loader the manager makes: loads the dependencies first, then reads the stored bundle
// from the installed package, descrambles it and makes the bundle in memory.
#pragma once

#include "bundles/AssetBundleLoader.h"
#include "platform/ContentBundle.h"
#include "platform/Download.h"

namespace rf {

class MobileAssetBundleLoader : public AssetBundleLoader {
public:
    // Dependencies nested deeper than this fail instead of exhausting the stack.
    static constexpr int kMaxDependencyDepth = 500;

    void Start() override;
    void LoadBundle() override;
    void Complete() override;
    void Error() override;

    // Waiting routines run by the manager.
    virtual void LoadFromCachedFile();
    virtual void LoadFromPackage();

    const std::string& sourceFile() const { return _assetBundleSourceFile; }

protected:
    void OnDepComplete();
    void OnBundleUnload(AssetBundleInfo* abi);
    // Reads address and, when done, descrambles and makes the bundle (or fails).
    void Download(const std::string& address, bool descramble);
    // Makes the bundle from bytes read; false (after Error) when they are not a bundle or not
    // the bundle whose hash the index records.
    bool MakeBundle(std::vector<uint8_t> bytes, bool descramble);
    // Compares _bundle's file with bundleData's hash; on a mismatch drops it, logs and fails.
    bool CheckHash();
    // Fails the load when the manager cannot run the routine that would finish it.
    void Inactive();

    int32_t _currentLoadingDepCount = 0;
    std::shared_ptr<ContentBundle> _bundle;
    bool _hasError = false;
    std::string _assetBundleCachedFile;  // never assigned: the package is always read
    std::string _assetBundleSourceFile;
    std::shared_ptr<rf::Download> _loadAssetBundleWww;

private:
    bool _startingDeps = false;  // inside Start's loop over the dependencies
    bool _enqueued = false;      // queued for a slot since the last start from State_None
};

}  // namespace rf
