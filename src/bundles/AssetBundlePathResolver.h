// Where stored bundles are: addresses inside the installed package and the per-user cache
// directory.
#pragma once

#include <string>

namespace rf {

class AssetBundlePathResolver {
public:
    // The resolver made last (set by the constructor, cleared by its destructor).
    static AssetBundlePathResolver* instance;

    AssetBundlePathResolver();
    ~AssetBundlePathResolver();
    AssetBundlePathResolver(const AssetBundlePathResolver&) = delete;
    AssetBundlePathResolver& operator=(const AssetBundlePathResolver&) = delete;

    const char* BundleSaveDirName() const { return "AssetBundles"; }
    const char* DependFileName() const { return "dep.all"; }
    // forWWW: "jar:file://{data path}!/assets/AssetBundles/{path}" (a download address);
    // otherwise "{data path}!assets/AssetBundles/{path}" (a file path inside the package).
    std::string GetBundleSourceFile(const std::string& path, bool forWWW) const;
    // "{persistent data path}/AssetBundles", created on first use.
    const std::string& BundleCacheDir();

private:
    std::string cacheDir;
};

}  // namespace rf
