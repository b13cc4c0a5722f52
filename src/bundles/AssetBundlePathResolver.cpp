#include "bundles/AssetBundlePathResolver.h"

#include <filesystem>

#include "core/Log.h"
#include "platform/Application.h"

namespace rf {

std::string AssetBundlePathResolver::GetBundleSourceFile(Services& run, const std::string& path,
                                                         bool forWWW) const {
    std::string root = Application::dataPath(run);
    if (forWWW) return "jar:file://" + root + "!/assets/" + BundleSaveDirName() + "/" + path;
    return root + "!assets/" + BundleSaveDirName() + "/" + path;
}

const std::string& AssetBundlePathResolver::BundleCacheDir(Services& run) {
    if (cacheDir.empty()) {
        std::filesystem::path dir =
            std::filesystem::path(Application::persistentDataPath(run)) / BundleSaveDirName();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec)
            Log::Warning("cannot create the bundle cache " + dir.string() + ": " + ec.message());
        cacheDir = dir.string();
    }
    return cacheDir;
}

}  // namespace rf
