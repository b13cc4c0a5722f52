// Where a run's stored bundles are: addresses inside its installed package and the cache
// directory in its data folder. The bundle manager holds one; its loaders ask it.
#pragma once

#include <string>

namespace rf {

class Services;

class AssetBundlePathResolver {
public:
    AssetBundlePathResolver() = default;
    AssetBundlePathResolver(const AssetBundlePathResolver&) = delete;
    AssetBundlePathResolver& operator=(const AssetBundlePathResolver&) = delete;

    const char* BundleSaveDirName() const { return "AssetBundles"; }
    const char* DependFileName() const { return "dep.all"; }
    // forWWW: "jar:file://{data path}!/assets/AssetBundles/{path}" (a download address);
    // otherwise "{data path}!assets/AssetBundles/{path}" (a file path inside the package).
    std::string GetBundleSourceFile(Services& run, const std::string& path, bool forWWW) const;
    // "{persistent data path}/AssetBundles", created on first use.
    const std::string& BundleCacheDir(Services& run);

private:
    std::string cacheDir;
};

}  // namespace rf
