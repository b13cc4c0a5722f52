// load: initialises the bundle manager from a package, requests each asset path, runs
// frames until the batch ends and prints one JSON line per manager event; then lets the
// minimum life time pass and unloads the unused bundles.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Commands.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/MobileAssetBundleLoader.h"
#include "core/Hash.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Application.h"
#include "platform/Package.h"
#include "platform/SceneTemplate.h"

namespace rf::tool {

namespace {

// Scene time per frame, unlike the timeout below, which is measured on the real clock.
constexpr float kFrame = 1.0f / 60;
constexpr double kTimeoutSeconds = 60;

// Prints the object on a single line. The replace handler swaps invalid UTF-8 in a name for a
// replacement character, where the default would throw. The flush gets each event out at once even
// when stdout is a pipe.
void Print(const Json& j) {
    std::printf("%s\n", j.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    std::fflush(stdout);
}

// Builds the line for one manager event. Event and frame are always there; the rest depends on the
// event and on which pointers the trace carries, so a completed load without a bundle prints no
// hash and no assets.
Json Event(Scene& scene, const AssetBundleTrace& t) {
    Json j;
    j["event"] = t.event;
    j["frame"] = scene.frameCount();
    const AssetBundleLoader* l = t.loader;
    if (l) {
        j["bundle"] = l->bundleName;
        if (l->bundleData) j["debugName"] = l->bundleData->debugName;
    }
    std::string ev = t.event;
    if (ev == "start" || ev == "enqueue") j["priority"] = l->prority();
    // The source file is known only to the mobile loader; for another loader type the cast gives
    // null and the field is left out.
    if (ev == "load")
        if (auto* m = dynamic_cast<const MobileAssetBundleLoader*>(l))
            j["source"] = m->sourceFile();
    if (ev == "complete" && l->bundleInfo && l->bundleInfo->bundle) {
        const ContentBundle& b = *l->bundleInfo->bundle;
        // This hash covers the bundle file as a whole, while the ones in the list below cover each
        // asset's own bytes.
        j["sha1"] = Hash::ToHex(Hash::Sha1(b.fileBytes().data(), b.fileBytes().size()));
        j["bytes"] = b.fileBytes().size();
        // Created as an array so that a bundle without assets prints [] and not null.
        Json assets = Json::array();
        for (const std::string& n : b.AssetNames()) {
            std::span<const uint8_t> data = b.Bytes(n);
            assets.push_back({{"name", n},
                              {"kind", KindName(b.Find(n)->kind)},
                              {"bytes", data.size()},
                              {"sha1", Hash::ToHex(Hash::Sha1(data.data(), data.size()))}});
        }
        j["assets"] = assets;
    }
    if (ev == "progress" && t.progress) {
        j["complete"] = t.progress->complete;
        j["total"] = t.progress->total;
    }
    if (ev == "unload" && t.info) {
        j["bundle"] = t.info->bundleName;
        if (t.info->data) j["debugName"] = t.info->data->debugName;
    }
    return j;
}

}  // namespace

// Returns 0 when each path loaded and its main asset decoded, and 1 when at least one did not. A
// package that can't be opened, a missing index or a timeout throws Failure instead.
int Load(const std::string& pkgPath, const std::vector<std::string>& paths) {
    std::shared_ptr<Package> pkg;
    try {
        pkg = Package::Open(pkgPath);
    } catch (const PackageError& e) {
        throw Failure(e.what());
    }
    // Log messages go to stderr, which keeps stdout to JSON lines alone.
    int logId = Log::Subscribe([](Log::Level l, const std::string& msg) {
        std::fprintf(stderr, "%s: %s\n", Log::LevelName(l), msg.c_str());
    });

    Scene scene;
    // The package has to be installed before the manager's Init, which reads the dependency index
    // from it.
    Application::InstallPackage(scene.services(), pkg);
    AssetBundleManager* mgr =
        scene.CreateObject(AssetBundleManager::NAME)->Add<AssetBundleManager>();
    mgr->onTrace = [&](const AssetBundleTrace& t) { Print(Event(scene, t)); };

    // Taken once, so the 60 seconds cover initialising and loading together.
    auto start = std::chrono::steady_clock::now();
    auto runUntil = [&](auto done) {
        // The condition is tested before the first frame, so work that is already done costs no
        // frame. Each turn moves scene time on by 1/60 s but sleeps only 200 microseconds, so
        // scene time can run well ahead of the real clock.
        while (!done()) {
            if (std::chrono::steady_clock::now() - start >
                std::chrono::duration<double>(kTimeoutSeconds))
                throw Failure("ringfall-bundle: timed out after " +
                              std::to_string(int(kTimeoutSeconds)) + " s");
            scene.Frame(kFrame, kFrame);
            std::this_thread::sleep_for(
                std::chrono::microseconds(200));  // the reader thread's turn
        }
    };

    bool initDone = false;
    mgr->Init([&] { initDone = true; });
    runUntil([&] { return initDone; });
    if (!mgr->depInfoReader()) {
        Log::Unsubscribe(logId);
        throw Failure(pkgPath + ": no dependency index (see the log above)");
    }

    int failed = 0;
    for (const std::string& p : paths)
        mgr->Load(p, [&, p](const std::shared_ptr<AssetBundleInfo>& info) {
            // A path adds at most one to the count: either its bundle is missing here, or its main
            // asset fails to decode below.
            if (!info) ++failed;
            Json j = {{"event", "handler"},
                      {"frame", scene.frameCount()},
                      {"path", p},
                      {"loaded", info != nullptr}};
            // Decodes the main asset, as a caller would (a template also pulls in what it uses).
            // A bundle always has one; none means it could not be decoded (the log says why).
            if (info) {
                std::shared_ptr<Asset> main = info->mainObject();
                j["mainObject"] = main ? Json(main->name) : Json(nullptr);
                if (!main) ++failed;
                // The cast of a null pointer is null, so a main asset that failed to decode simply
                // skips this.
                if (auto* t = dynamic_cast<SceneTemplate*>(main.get()); t && t->root())
                    j["template"] = t->objectName;
            }
            Print(j);
        });
    runUntil([&] { return !mgr->isCurrentLoading(); });

    // Let the minimum life time pass, then unload what nobody uses (20 records per call).
    float until = scene.time();
    // Finds the latest moment at which a loaded bundle's minimum life ends: ready at 2 s with a
    // life of 5 s gives 7. The loop below steps until time is strictly past it, without sleeping,
    // so nobody waits for those seconds.
    for (auto& [name, info] : mgr->loadedBundles())
        until = std::max(until, info->readyTime() + info->minLifeTime);
    while (scene.time() <= until) scene.Frame(0.5f, 0.5f);
    // Repeats while each pass still removes something. With 45 unused bundles the count goes 45,
    // 25, 5, 0. If some are still in use, a pass leaves the count unchanged and the loop ends.
    // Starting at size + 1 lets the first pass run.
    for (size_t before = mgr->loadedBundles().size() + 1;
         !mgr->loadedBundles().empty() && mgr->loadedBundles().size() < before;) {
        before = mgr->loadedBundles().size();
        mgr->UnloadUnusedBundle(false);
    }
    Log::Unsubscribe(logId);
    return failed ? 1 : 0;
}

}  // namespace rf::tool
