/*
 * Drives bundles from request to unload. Init polls a download of the dependency file and builds
 * the index from it, which has to happen before Load can find anything. Load hashes the path into
 * a file name, finds or makes the loader and parks it until the next Update, which starts the
 * parked group and then fills free request slots in priority order. Finished loaders return
 * through LoadComplete or LoadError, and both end in Finished, which frees the slot and closes the
 * batch. Records and loaders are stored apart: removing one record leaves its loader cached, while
 * RemoveAll clears both.
 */
#include "bundles/AssetBundleManager.h"

#include <algorithm>
#include <span>

#include "bundles/AssetBundleDataBinaryReader.h"
#include "bundles/BundleReadError.h"
#include "bundles/MissAssetBundleLoader.h"
#include "bundles/MobileAssetBundleLoader.h"
#include "core/Excerpt.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "platform/Application.h"
#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(AssetBundleManager);

namespace {

// Bundle names are ASCII (hex digests, asset paths); other bytes are kept as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Bounds the work of one UnloadUnusedBundle call; whatever is left over waits for the next call.
constexpr int kMaxUnloadPerCall = 20;

}  // namespace

// order and members must hold the same loaders: the set answers whether a loader is present, the
// vector owns it and keeps the sequence. Change them together.
bool AssetBundleManager::LoaderSet::Add(const std::shared_ptr<AssetBundleLoader>& l) {
    if (!members.insert(l.get()).second) return false;
    order.push_back(l);
    return true;
}

bool AssetBundleManager::LoaderSet::Remove(AssetBundleLoader* l) {
    if (!members.erase(l)) return false;
    order.erase(std::find_if(order.begin(), order.end(), [&](auto& p) { return p.get() == l; }));
    return true;
}

AssetBundleManager* AssetBundleManager::Instance() {
    return _Instance.get();
}

AssetBundleManager* AssetBundleManager::Instance(Scene& scene) {
    // _Instance is a weak reference, so once the singleton is destroyed it tests as empty and a
    // new one is made here.
    if (!_Instance) _Instance = scene.CreateObject(NAME)->Add<AssetBundleManager>();
    return _Instance.get();
}

AssetBundleManager::AssetBundleManager()
    : pathResolver(std::make_unique<AssetBundlePathResolver>()) {}

// The index, records, loaders and pending callback are not copied, so the copy needs its own Init.
// The resolver has a single owner, hence a new one.
AssetBundleManager::AssetBundleManager(const AssetBundleManager& other)
    : ComponentOf<AssetBundleManager>(other),
      onProgress(other.onProgress),
      onTrace(other.onTrace),
      pathResolver(std::make_unique<AssetBundlePathResolver>()) {}

AssetBundleManager::~AssetBundleManager() {
    // Listeners may be gone by now; OnDestroy has reported what was unloaded.
    onTrace = nullptr;
    onProgress = nullptr;
    RemoveAll();
}

void AssetBundleManager::Awake() {
    // The first manager to wake becomes the singleton; later ones leave it in place.
    if (!_Instance) _Instance = this;
}

void AssetBundleManager::OnDestroy() {
    RemoveAll();
}

std::string AssetBundleManager::BundleFileName(std::string_view path) {
    // Lower-casing comes before hashing, so "UI/Main" and "ui/main" give the same file name.
    return Hash::Sha1Hex(Lower(std::string(path))) + ".vorlitek";
}

// ---------------------------------------------------------------- initialisation

void AssetBundleManager::Init(std::function<void()> callback) {
    _initCallback = std::move(callback);
    Services& run = services();
    pathResolver->BundleCacheDir(run);  // the cache folder is made on first use
    std::string srcURL =
        pathResolver->GetBundleSourceFile(run, pathResolver->DependFileName(), true);
    std::shared_ptr<Download> www = Application::StartDownload(run, srcURL);
    // The step returns false, and so is run again next frame, until the download is done. It
    // shares ownership of www, which keeps the download alive between frames.
    bool started = StartRoutine([this, www, srcURL] {
        if (!www->isDone()) return false;
        if (www->ok()) {
            ByteStream s(www->TakeBytes());
            try {
                // No callback is passed, because InitComplete below reports for success and
                // failure alike; a bad file is logged and the caller is still told.
                Init(s, nullptr);
            } catch (const BundleReadError& e) {
                Log::Error(pathResolver->DependFileName() + std::string(": ") + e.what());
            }
        } else {
            _depInfoReader.reset();  // the index is always that of the last Init
            // Named by where it was read from: the package, not the cache folder.
            Log::Error(srcURL + " not exist!");
            Log::Warning(www->error());
        }
        InitComplete();
        return true;
    });
    if (!started) {
        Log::Error(std::string(NAME) + " is not active: cannot read " + srcURL);
        // With no routine to wait in, the callback runs before Init returns.
        InitComplete();
    }
}

std::unique_ptr<AssetBundleDataReader> AssetBundleManager::CreateReader(ByteStream& depStream) {
    if (depStream.length() < 5) return nullptr;
    uint8_t tag[7] = {};
    depStream.Seek(0);
    size_t n = depStream.Read(tag, 7);
    depStream.Seek(0);
    // A text file saved with a byte-order mark: the text reader accepts it, so the choice
    // must look past it too (or the index would silently stay empty).
    if (n == 7 && tag[0] == 0xEF && tag[1] == 0xBB && tag[2] == 0xBF && tag[3] == 'A' &&
        tag[4] == 'B' && tag[5] == 'D' && tag[6] == 'T')
        return std::make_unique<AssetBundleDataReader>();
    if (tag[0] != 'A' || tag[1] != 'B' || tag[2] != 'D') return nullptr;
    if (tag[3] == 'T') return std::make_unique<AssetBundleDataReader>();
    // Any other fourth byte lands here too, not just 'B'; Init logs the unknown ones.
    return std::make_unique<AssetBundleDataBinaryReader>();
}

void AssetBundleManager::Init(ByteStream& depStream, std::function<void()> callback) {
    std::unique_ptr<AssetBundleDataReader> reader = CreateReader(depStream);
    // The old index goes before the new one is read, so a throw from Read can't leave outdated
    // data in use.
    _depInfoReader.reset();
    // No index, or one the binary reader leaves empty: said, since every load then fails.
    std::span<const uint8_t> b = depStream.Remaining();
    // The form letter follows "ABD": index 3 in a plain file, index 6 when the three bytes of a
    // byte-order mark come first. CreateReader has rewound the stream, so b starts at the first
    // byte of the file.
    size_t tagAt = b.size() > 3 && b[0] == 0xEF ? 6 : 3;
    std::string name = pathResolver ? pathResolver->DependFileName() : std::string("dep.all");
    if (!reader)
        Log::Error(name + ": " +
                   (b.size() < 5 ? "the file is " + std::to_string(b.size()) +
                                       " bytes, too short for a dependency file"
                                 : std::string("no \"ABD\" tag: not a dependency file")) +
                   "; no bundle can be loaded");
    else if (b[tagAt] != 'T' && b[tagAt] != 'B')
        Log::Error(name + ": unknown form " + Excerpt(std::string(1, static_cast<char>(b[tagAt]))) +
                   " after \"ABD\" (expected \"T\" or \"B\"); the index is empty");
    if (reader) {
        reader->Read(depStream);  // a read error leaves the manager without a half-read index
        _depInfoReader = std::move(reader);
    }
    depStream.Close();
    if (callback) callback();
}

void AssetBundleManager::InitComplete() {
    auto cb = std::move(_initCallback);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly. Doing this
    // before the call lets the callback start another Init and keep the callback it sets.
    _initCallback = nullptr;
    if (cb) cb();
}

// ---------------------------------------------------------------- requests

std::shared_ptr<AssetBundleLoader> AssetBundleManager::Load(const std::string& path,
                                                            int32_t prority,
                                                            AssetBundleLoader::Handler handler) {
    std::shared_ptr<AssetBundleLoader> loader = CreateLoader(BundleFileName(path), path);
    // The loader may be shared with an earlier request for the same bundle; the latest request
    // then decides its priority.
    if (loader->prority() != prority) loader->setPrority(prority);
    if (handler) loader->onComplete.push_back(std::move(handler));
    _isCurrentLoading = true;
    // Parked here until the next Update; asking twice for the same loader before then adds it
    // once.
    _nonCompleteLoaderSet.Add(loader);
    _thisTimeLoaderSet.Add(loader);
    return loader;
}

std::shared_ptr<AssetBundleLoader> AssetBundleManager::CreateLoader() {
    return std::make_shared<MobileAssetBundleLoader>();
}

std::shared_ptr<AssetBundleLoader> AssetBundleManager::CreateLoader(const std::string& abFileName,
                                                                    const std::string& oriName) {
    if (auto it = _loaderCache.find(abFileName); it != _loaderCache.end()) return it->second;
    std::shared_ptr<AssetBundleData> data;
    if (_depInfoReader) {
        data = _depInfoReader->GetAssetBundleInfo(abFileName);
        // The hashed name is tried first; then the lower-cased original path is looked up as a
        // short name.
        if (!data && !oriName.empty())
            data = _depInfoReader->GetAssetBundleInfoByShortName(Lower(oriName));
    }
    if (!data) {
        auto miss = std::make_shared<MissAssetBundleLoader>();
        miss->bundleManager = this;
        miss->bundleName = abFileName;
        miss->requested = oriName.empty() ? abFileName : oriName;
        return miss;
    }
    // One loader per bundle: a bundle reached by its short name and by its full name too
    // must not be loaded twice (the second record would orphan the first).
    std::string fullName(data->fullName);
    if (auto it = _loaderCache.find(fullName); it != _loaderCache.end()) {
        // Remembers the requested name as an alias, so the next lookup by it ends at the first
        // line of this method.
        _loaderCache[abFileName] = it->second;
        return it->second;
    }
    std::shared_ptr<AssetBundleLoader> loader = CreateLoader();
    loader->bundleManager = this;
    loader->bundleData = data;
    loader->bundleName = fullName;
    _loaderCache[abFileName] = loader;
    _loaderCache[fullName] = loader;
    return loader;
}

void AssetBundleManager::Update() {
    if (!_isCurrentLoading) return;
    if (!_nonCompleteLoaderSet.empty()) {
        // The group is taken out before any loader starts, so a Load made during Start joins the
        // next group instead of changing the list being walked. clear then empties members as
        // well.
        std::vector<std::shared_ptr<AssetBundleLoader>> list =
            std::move(_nonCompleteLoaderSet.order);
        _nonCompleteLoaderSet.clear();
        // All of the group is queued before the first Start; otherwise a loader that finished at
        // once could leave the queue empty and end the batch early.
        for (auto& l : list) _currentLoadQueue.Add(l);
        _progress = AssetBundleLoadProgress{};
        // Loaders still unfinished from before count again: 2 of those plus 3 new ones give a
        // total of 5, with complete back at 0.
        _progress.total = static_cast<int32_t>(_currentLoadQueue.size());
        for (auto& l : list) {
            Trace("start", l.get());
            l->Start();
        }
    }
    if (_requestRemain > 0) {
        // Sorted again on each pass, because priorities can change while loaders wait.
        std::stable_sort(_requestQueue.begin(), _requestQueue.end(),
                         [](const auto& a, const auto& b) { return a->CompareTo(*b) < 0; });
        while (_requestRemain > 0 && !_requestQueue.empty()) {
            std::shared_ptr<AssetBundleLoader> l = std::move(_requestQueue.front());
            _requestQueue.pop_front();
            // A loader that finished while waiting is dropped without using a slot.
            if (l->isComplete()) continue;
            // The slot is recorded before LoadBundle, so that a loader finishing inside that call
            // is found by Finished and gives its slot back.
            _slotHolders.insert(l.get());
            --_requestRemain;
            l->LoadBundle();
            Trace("load", l.get());
        }
    }
}

void AssetBundleManager::Enqueue(std::shared_ptr<AssetBundleLoader> loader) {
    if (_requestRemain < 0) _requestRemain = 0;
    // Traced before the push, which moves the pointer out of loader.
    Trace("enqueue", loader.get());
    _requestQueue.push_back(std::move(loader));
}

void AssetBundleManager::LoadComplete(AssetBundleLoader& loader) {
    Trace("complete", &loader);
    Finished(loader);
}

void AssetBundleManager::LoadError(AssetBundleLoader& loader) {
    Log::Warning("Cant load AB : " + loader.bundleName);
    Trace("error", &loader);
    Finished(loader);
}

void AssetBundleManager::Finished(AssetBundleLoader& loader) {
    // Only a loader that was given a slot gives one back: a loader that fails before it is
    // served, or reports again that it is complete, must not add slots.
    if (_slotHolders.erase(&loader)) ++_requestRemain;
    _currentLoadQueue.Remove(&loader);
    if (onProgress || onTrace) {
        _progress.loader = &loader;
        // Derived from what is left: with a total of 5 and 3 still queued, complete is 2.
        _progress.complete = _progress.total - static_cast<int32_t>(_currentLoadQueue.size());
        if (onTrace) onTrace({"progress", &loader, nullptr, &_progress});
        if (onProgress) onProgress(_progress);
    }
    // Both sets must be empty: a handler that has just called Load has put its loader in
    // _nonCompleteLoaderSet, and the batch goes on with it.
    if (_currentLoadQueue.empty() && _nonCompleteLoaderSet.empty()) {
        _isCurrentLoading = false;
        // Restarts the minimum life of the requested bundles, so one that was ready early in a
        // long batch isn't unloaded as soon as the batch ends.
        for (auto& l : _thisTimeLoaderSet.order)
            if (l->bundleInfo && l->bundleInfo->isReady()) l->bundleInfo->ResetLifeTime();
        _thisTimeLoaderSet.clear();
    }
}

std::shared_ptr<AssetBundleInfo> AssetBundleManager::CreateBundleInfo(
    AssetBundleLoader& loader, std::shared_ptr<AssetBundleInfo> record,
    std::shared_ptr<ContentBundle> bundle) {
    // A caller may pass in a record it made itself, such as one of a derived type; its fields are
    // filled in the same way.
    if (!record) record = std::make_shared<AssetBundleInfo>();
    record->bundleName = Lower(loader.bundleName);
    record->bundle = std::move(bundle);
    record->data = loader.bundleData;
    record->scene = scene();
    _loadedAssetBundle[record->bundleName] = record;
    return record;
}

bool AssetBundleManager::StartRoutine(std::function<bool()> step) {
    Scene* scene = sceneObject() ? sceneObject()->scene() : nullptr;
    if (!scene || !isActiveAndEnabled()) return false;
    // The generation is captured with the wait. If RemoveAll raises it from 3 to 4 in the
    // meantime, the pending call sees the mismatch and ends without running step.
    unsigned gen = _routineGeneration;
    scene->Wait(this, 0, false, [this, gen, step = std::move(step)]() mutable {
        if (gen != _routineGeneration) return;  // abandoned by RemoveAll
        if (!step()) StartRoutine(std::move(step));
    });
    return true;
}

// ---------------------------------------------------------------- records

const std::pmr::string* AssetBundleManager::GetAssetBundleFullName(
    const std::string& shortFileName) const {
    return _depInfoReader ? _depInfoReader->GetFullName(shortFileName) : nullptr;
}

std::shared_ptr<AssetBundleInfo> AssetBundleManager::GetBundleInfo(const std::string& key) const {
    // key is an asset path, not a file name: it is lower-cased and hashed before the lookup.
    auto it = _loadedAssetBundle.find(BundleFileName(key));
    return it == _loadedAssetBundle.end() ? nullptr : it->second;
}

void AssetBundleManager::Dispose(const std::shared_ptr<AssetBundleInfo>& info) {
    Trace("unload", nullptr, info.get());
    info->Dispose();
}

// Disposes of the record whether or not it is still in use; the count and owners aren't consulted.
bool AssetBundleManager::RemoveBundle(const std::string& key) {
    std::shared_ptr<AssetBundleInfo> info = GetBundleInfo(key);
    if (!info) return false;
    Dispose(info);
    _loadedAssetBundle.erase(info->bundleName);
    return true;
}

void AssetBundleManager::UnloadUnusedBundle(bool) {
    if (_isCurrentLoading) return;
    std::vector<std::string> names;
    names.reserve(_loadedAssetBundle.size());
    // Works from a copy of the names, as Dispose runs onUnloaded callbacks that may change the
    // map. Each name is looked up again when its turn comes.
    for (auto& [k, v] : _loadedAssetBundle) names.push_back(k);
    int removed = 0;
    bool again = true;
    // Repeats while a pass removes something. If A depends on B and B comes first, B is still
    // counted on the first pass; removing A releases it, and the second pass can take B.
    while (again && removed < kMaxUnloadPerCall && !_isCurrentLoading) {
        again = false;
        for (size_t i = 0; i < names.size() && removed < kMaxUnloadPerCall && !_isCurrentLoading;) {
            auto it = _loadedAssetBundle.find(names[i]);
            if (it == _loadedAssetBundle.end()) {
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            std::shared_ptr<AssetBundleInfo> info = it->second;
            if (!info->isUnused()) {
                ++i;
                continue;
            }
            // Erased before Dispose, so a callback no longer finds the record and may store
            // another under the same name.
            _loadedAssetBundle.erase(it);
            Dispose(info);
            // i stays where it is, since the next name has moved into this position.
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
            again = true;  // what it depended on may be unused now
        }
    }
}

void AssetBundleManager::RemoveAll() {
    ++_routineGeneration;
    for (auto& l : _currentLoadQueue.order) _slotHolders.erase(l.get());
    _currentLoadQueue.clear();
    _requestQueue.clear();
    // The map is emptied before the first Dispose, so callbacks see no records and whatever they
    // add isn't part of this loop.
    std::map<std::string, std::shared_ptr<AssetBundleInfo>> loaded = std::move(_loadedAssetBundle);
    _loadedAssetBundle.clear();
    for (auto& [k, info] : loaded) Dispose(info);
    // Loaders point at each other through their dependencies; break the links.
    for (auto& [k, l] : _loaderCache) l->depLoaders.reset();
    _loaderCache.clear();
    // The abandoned loads never give their slots back.
    _slotHolders.clear();
    _requestRemain = MAX_REQUEST;
    // Loads requested but not yet started, including those requested by the callbacks above,
    // survive: they form the new batch and start on the next Update.
    _thisTimeLoaderSet = _nonCompleteLoaderSet;
    _isCurrentLoading = !_nonCompleteLoaderSet.empty();
}

void AssetBundleManager::Trace(const char* event, const AssetBundleLoader* l,
                               const AssetBundleInfo* info) {
    if (onTrace) onTrace({event, l, info, nullptr});
}

}  // namespace rf
