// The base of bundle loaders: one loader brings one bundle in, after its dependencies, when
// the manager gives it a request slot; loaders are served by priority, then by id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundles/AssetBundleData.h"
#include "bundles/AssetBundleInfo.h"
#include "bundles/LoadState.h"
#include "core/Object.h"

namespace rf {

class AssetBundleManager;

class AssetBundleLoader : public std::enable_shared_from_this<AssetBundleLoader> {
public:
    using Handler = std::function<void(const std::shared_ptr<AssetBundleInfo>&)>;

    AssetBundleLoader() = default;
    virtual ~AssetBundleLoader() = default;
    AssetBundleLoader(const AssetBundleLoader&) = delete;
    AssetBundleLoader& operator=(const AssetBundleLoader&) = delete;

    std::vector<Handler> onComplete;  // called once, then cleared, with bundleInfo
    std::string bundleName;           // the bundle's full name (its file name)
    std::shared_ptr<AssetBundleData> bundleData;
    std::shared_ptr<AssetBundleInfo> bundleInfo;
    Ref<AssetBundleManager> bundleManager;
    LoadState state = State_None;
    // Loaders of the dependencies, made on the first start.
    std::optional<std::vector<std::shared_ptr<AssetBundleLoader>>> depLoaders;

    int32_t prority() const { return _prority; }
    // A new value is pushed down to the dependencies.
    void setPrority(int32_t p);
    int32_t id() const { return _id; }

    // Negative when this loader is served before other: higher priority, then lower id.
    virtual int CompareTo(const AssetBundleLoader& other) const;
    // Gives the loader a new id from its manager (newer than every loader of the manager
    // started before).
    virtual void Start();
    virtual void LoadBundle() {}
    virtual bool isComplete() const { return state == State_Error || state == State_Complete; }
    // Report to the callers, then to the manager.
    virtual void Complete();
    virtual void Error();

    // Raises every dependency below this loader's priority to it, all the way down.
    void RefreshPrority();
    // Calls and clears onComplete with bundleInfo.
    void FireEvent();

protected:
    int32_t _prority = 0;
    int32_t _id = 0;
};

}  // namespace rf
