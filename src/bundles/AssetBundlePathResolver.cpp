#include "bundles/AssetBundlePathResolver.h"

#include <filesystem>

#include "core/Log.h"
#include "platform/Application.h"

namespace rf {

AssetBundlePathResolver* AssetBundlePathResolver::instance = nullptr;

AssetBundlePathResolver::AssetBundlePathResolver() {
    instance = this;
}

AssetBundlePathResolver::~AssetBundlePathResolver() {
    if (instance == this) instance = nullptr;
}

std::string AssetBundlePathResolver::GetBundleSourceFile(const std::string& path,
                                                         bool forWWW) const {
    std::string root = Application::dataPath();
    if (forWWW) return "jar:file://" + root + "!/assets/" + BundleSaveDirName() + "/" + path;
    return root + "!assets/" + BundleSaveDirName() + "/" + path;
}

const std::string& AssetBundlePathResolver::BundleCacheDir() {
    if (cacheDir.empty()) {
        std::filesystem::path dir =
            std::filesystem::path(Application::persistentDataPath()) / BundleSaveDirName();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec)
            Log::Warning("cannot create the bundle cache " + dir.string() + ": " + ec.message());
        cacheDir = dir.string();
    }
    return cacheDir;
}

}  // namespace rf
