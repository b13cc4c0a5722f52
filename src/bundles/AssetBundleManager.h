// Entry point of the asset bundles: reads the dependency file, turns load requests by asset
// path into loaders, serves at most MAX_REQUEST of them at a time in priority order, keeps
// the loaded bundle records and unloads those no longer used. A scene component, made on
// demand as a singleton.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bundles/AssetBundleDataReader.h"
#include "bundles/AssetBundleInfo.h"
#include "bundles/AssetBundleLoadProgress.h"
#include "bundles/AssetBundleLoader.h"
#include "bundles/AssetBundlePathResolver.h"
#include "bundles/AssetBundleTrace.h"
#include "bundles/ByteStream.h"
#include "platform/Scene.h"

namespace rf {

class AssetBundleManager : public ComponentOf<AssetBundleManager> {
public:
    static constexpr const char* version = "0.1.0.0";
    static constexpr const char* NAME = "AssetBundleManager";  // name of the singleton's object
    static inline bool enableLog = false;                      // logs each unloaded bundle
    static constexpr int32_t MAX_REQUEST = 100;                // request slots

    // The singleton, or null when there is none; the second makes it on a new object of
    // scene when there is none.
    static AssetBundleManager* Instance();
    static AssetBundleManager* Instance(Scene& scene);

    AssetBundleManager();
    // A copy starts empty, with the same listeners.
    AssetBundleManager(const AssetBundleManager& other);
    ~AssetBundleManager() override;

    std::function<void(const AssetBundleLoadProgress&)> onProgress;
    std::function<void(const AssetBundleTrace&)> onTrace;
    std::unique_ptr<AssetBundlePathResolver> pathResolver;

    AssetBundleDataReader* depInfoReader() const { return _depInfoReader.get(); }

    // Reads "dep.all" from the installed package, then calls callback. A missing or
    // unreadable file is logged and leaves the manager without an index.
    void Init(std::function<void()> callback);
    // Reads the dependency file from depStream with the reader its tag selects, closes it
    // and calls callback. Throws BundleReadError (and keeps no index) for a bad file.
    void Init(ByteStream& depStream, std::function<void()> callback);
    void InitComplete();
    // The reader for a dependency file: "ABDT" text (after a byte-order mark too), other
    // "ABD?" binary; nullptr for a stream shorter than 5 bytes or without "ABD". Leaves the
    // stream at its start.
    static std::unique_ptr<AssetBundleDataReader> CreateReader(ByteStream& depStream);

    std::shared_ptr<AssetBundleLoader> Load(const std::string& path,
                                            AssetBundleLoader::Handler handler) {
        return Load(path, 0, std::move(handler));
    }
    std::shared_ptr<AssetBundleLoader> Load(const std::string& path, int32_t prority,
                                            AssetBundleLoader::Handler handler);

    const std::pmr::string* GetAssetBundleFullName(const std::string& shortFileName) const;
    std::shared_ptr<AssetBundleInfo> GetBundleInfo(const std::string& key) const;
    bool RemoveBundle(const std::string& key);
    void CheckUnusedBundle() { UnloadUnusedBundle(false); }
    // Disposes of unused records, at most 20 per call; nothing while a batch is loading.
    void UnloadUnusedBundle(bool force);
    // Abandons the loads in progress and disposes of every record.
    void RemoveAll();
    bool isCurrentLoading() const { return _isCurrentLoading; }

    // "<sha1 of the lower-case path>.vorlitek", the stored file name for an asset path.
    static std::string BundleFileName(std::string_view path);

    // For loaders.
    std::shared_ptr<AssetBundleLoader> CreateLoader(const std::string& abFileName,
                                                    const std::string& oriName);
    void Enqueue(std::shared_ptr<AssetBundleLoader> loader);
    void LoadComplete(AssetBundleLoader& loader);
    void LoadError(AssetBundleLoader& loader);
    std::shared_ptr<AssetBundleInfo> CreateBundleInfo(AssetBundleLoader& loader,
                                                      std::shared_ptr<AssetBundleInfo> record,
                                                      std::shared_ptr<ContentBundle> bundle);
    // The id of a loader that starts now: each one newer than the last.
    int32_t NextLoaderId() { return _loaderIds++; }
    // How deep loaders' Starts are nested through their dependencies now.
    int loaderStartDepth = 0;
    // Runs step once per frame, from the next frame on, until it returns true. Dropped by
    // RemoveAll and with this component. False (and step never runs) when the manager is not
    // active in a scene.
    bool StartRoutine(std::function<bool()> step);

    // Read-only views for tools and tests.
    int32_t requestRemain() const { return _requestRemain; }
    size_t queuedCount() const { return _requestQueue.size(); }
    const std::map<std::string, std::shared_ptr<AssetBundleInfo>>& loadedBundles() const {
        return _loadedAssetBundle;
    }
    const AssetBundleLoadProgress& progress() const { return _progress; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    // The loader made for a bundle of the index.
    virtual std::shared_ptr<AssetBundleLoader> CreateLoader();

private:
    // A set that keeps insertion order, so that loaders start in the order requested.
    struct LoaderSet {
        std::vector<std::shared_ptr<AssetBundleLoader>> order;
        std::unordered_set<AssetBundleLoader*> members;
        bool Add(const std::shared_ptr<AssetBundleLoader>& l);
        bool Remove(AssetBundleLoader* l);
        bool empty() const { return members.empty(); }
        size_t size() const { return members.size(); }
        void clear() {
            order.clear();
            members.clear();
        }
    };

    void Finished(AssetBundleLoader& loader);
    void Trace(const char* event, const AssetBundleLoader* l,
               const AssetBundleInfo* info = nullptr);
    void Dispose(const std::shared_ptr<AssetBundleInfo>& info);

    static inline Ref<AssetBundleManager> _Instance;

    int32_t _requestRemain = MAX_REQUEST;
    std::deque<std::shared_ptr<AssetBundleLoader>> _requestQueue;
    LoaderSet _currentLoadQueue;
    LoaderSet _nonCompleteLoaderSet;
    LoaderSet _thisTimeLoaderSet;
    std::map<std::string, std::shared_ptr<AssetBundleInfo>> _loadedAssetBundle;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleLoader>> _loaderCache;
    bool _isCurrentLoading = false;
    AssetBundleLoadProgress _progress;
    std::unique_ptr<AssetBundleDataReader> _depInfoReader;
    std::function<void()> _initCallback;
    // Loaders holding a request slot: only they give one back when they finish.
    std::unordered_set<const AssetBundleLoader*> _slotHolders;
    unsigned _routineGeneration = 0;  // bumped by RemoveAll to drop routines in flight
    int32_t _loaderIds = 0;           // ids given to started loaders so far
};

}  // namespace rf
