/*
 * Holds what bundle loaders share: their order in the request queue, the spread of priority to
 * dependencies, and the report of a result. Handlers are called first and the manager is told
 * after them, so a handler that requests another bundle still does so inside the running batch.
 */
#include "bundles/AssetBundleLoader.h"

#include "bundles/AssetBundleManager.h"

namespace rf {

void AssetBundleLoader::setPrority(int32_t p) {
    if (p == _prority) return;
    _prority = p;
    RefreshPrority();
}

int AssetBundleLoader::CompareTo(const AssetBundleLoader& other) const {
    // Priority 5 with id 9 goes before priority 0 with id 1; at equal priority, id 3 goes before
    // id 7.
    if (_prority != other._prority) return _prority > other._prority ? -1 : 1;
    return _id < other._id ? -1 : (_id > other._id ? 1 : 0);
}

void AssetBundleLoader::Start() {
    if (AssetBundleManager* m = bundleManager.get()) _id = m->NextLoaderId();
}

void AssetBundleLoader::RefreshPrority() {
    // Iterative walk: the dependency chain comes from a file and may be long.
    std::vector<AssetBundleLoader*> work{this};
    while (!work.empty()) {
        AssetBundleLoader* l = work.back();
        work.pop_back();
        if (!l->depLoaders) continue;
        for (const auto& d : *l->depLoaders)
            if (d && d->_prority < l->_prority) {
                // Priorities are only raised, and a loader is walked again only after a raise, so
                // even a dependency cycle ends.
                d->_prority = l->_prority;
                work.push_back(d.get());
            }
    }
}

void AssetBundleLoader::FireEvent() {
    // Moved out first, so a handler that adds to onComplete doesn't disturb this loop; its
    // addition waits for the next FireEvent.
    std::vector<Handler> handlers = std::move(onComplete);
    onComplete.clear();
    std::shared_ptr<AssetBundleInfo> info = bundleInfo;
    for (Handler& h : handlers)
        if (h) h(info);
}

void AssetBundleLoader::Complete() {
    auto keep = shared_from_this();  // a handler may drop the last other owner
    FireEvent();
    if (AssetBundleManager* m = bundleManager.get()) m->LoadComplete(*this);
}

void AssetBundleLoader::Error() {
    auto keep = shared_from_this();
    FireEvent();
    if (AssetBundleManager* m = bundleManager.get()) m->LoadError(*this);
}

}  // namespace rf
