/*
 * Keeps a loaded bundle for as long as something needs it and takes it apart afterwards. A record
 * is held by a plain count, by weak references to owner objects and by the time since it became
 * ready; isUnused weighs the three together. The main asset is loaded on first request, and scene
 * copies made from it are recorded as owners themselves. Dispose undoes the links to other records
 * and gives up the three pooled containers, and from then on the null deps pointer marks the
 * record as disposed.
 */
#include "bundles/AssetBundleInfo.h"

#include <algorithm>
#include <stdexcept>

#include "bundles/AssetBundleManager.h"
#include "bundles/ContainerPool.h"
#include "core/Log.h"
#include "platform/Scene.h"
#include "platform/SceneTemplate.h"

namespace rf {

using DepSet = std::vector<std::shared_ptr<AssetBundleInfo>>;
using NameList = std::vector<std::string>;
using RefList = std::vector<Ref<Object>>;

AssetBundleInfo::AssetBundleInfo()
    : deps(ContainerPool<DepSet>::Take()),
      depChildren(ContainerPool<NameList>::Take()),
      references(ContainerPool<RefList>::Take()) {}

AssetBundleInfo::~AssetBundleInfo() {
    ContainerPool<DepSet>::Give(std::move(deps));
    ContainerPool<NameList>::Give(std::move(depChildren));
    ContainerPool<RefList>::Give(std::move(references));
}

void AssetBundleInfo::setIsReady(bool ready) {
    _isReady = ready;
    ResetLifeTime();
}

void AssetBundleInfo::Retain(Object* owner) {
    if (!owner) throw std::invalid_argument("Please set the user!");
    if (!references) return;
    // One entry per owner, however often it retains, so a single Release of that owner undoes them
    // all. This count is separate from _refCount.
    for (const Ref<Object>& r : *references)
        if (r.GetObject() == owner) return;
    references->emplace_back(owner);
}

void AssetBundleInfo::Release(const Object* owner) {
    if (!references) return;
    auto it = std::find_if(references->begin(), references->end(),
                           [&](const Ref<Object>& r) { return r.GetObject() == owner; });
    if (it != references->end()) references->erase(it);
}

// Links both records: target's count goes up and target lists this bundle's name. Ignoring a
// repeated target lets Dispose release each dependency exactly once. bundleName must be set before
// this call and stay unchanged, because Dispose searches for the same name.
void AssetBundleInfo::AddDependency(const std::shared_ptr<AssetBundleInfo>& target) {
    if (!target || !deps || target->isDisposed()) return;
    if (std::find(deps->begin(), deps->end(), target) != deps->end()) return;
    deps->push_back(target);
    target->Retain();
    target->depChildren->push_back(bundleName);
}

void AssetBundleInfo::ResetLifeTime() {
    if (_isReady) _readyTime = scene ? scene->time() : 0.0f;
}

int32_t AssetBundleInfo::UpdateReference() {
    if (!references) return 0;
    // An owner that was destroyed without calling Release reads as null here, so its entry is
    // dropped.
    std::erase_if(*references, [](const Ref<Object>& r) { return r.GetObject() == nullptr; });
    return static_cast<int32_t>(references->size());
}

bool AssetBundleInfo::isUnused() {
    // The cheap tests come first, so the owner list is purged only when the count is already below
    // 1. The age test is strict: ready at 10 with a minimum of 5, the record is still kept at time
    // 15 and may go just after it.
    return _isReady && _refCount < 1 && UpdateReference() == 0 &&
           ((scene ? scene->time() : 0.0f) - _readyTime) > minLifeTime;
}

std::shared_ptr<Asset> AssetBundleInfo::mainObject() {
    if (!_mainObject && _isReady && bundle && !bundle->AssetNames().empty()) {
        try {
            _mainObject = bundle->LoadAsset(bundle->AssetNames().front(), scene);
        } catch (const std::exception& e) {
            // A failed load leaves _mainObject empty, so the next call tries again and may log
            // again.
            Log::Error(e.what());
        }
    }
    return _mainObject;
}

SceneObject* AssetBundleInfo::Copy(const Vec3* position, const Quat* rotation, bool enable) {
    auto tpl = std::dynamic_pointer_cast<SceneTemplate>(mainObject());
    if (!tpl || !tpl->root()) return nullptr;
    SceneObject* root = tpl->root();
    Scene* scene = tpl->scene();
    root->SetActive(enable);
    // Placed before it wakes, so that its components see where they are.
    SceneObject* copy = scene->CopyTree(root, nullptr, false);
    copy->name = tpl->objectName;
    if (position) copy->SetPosition(*position);
    if (rotation) copy->SetRotation(*rotation);
    scene->WakeTree(copy);
    // The copy becomes an owner, so the bundle stays while the copy exists and needs no explicit
    // release once it is destroyed.
    Retain(copy);
    return copy;
}

SceneObject* AssetBundleInfo::Instantiate(bool enable) {
    return Copy(nullptr, nullptr, enable);
}

SceneObject* AssetBundleInfo::Instantiate(Vec3 position, Quat rotation, bool enable) {
    return Copy(&position, &rotation, enable);
}

std::shared_ptr<Asset> AssetBundleInfo::Require(Object* user) {
    Retain(user);
    return mainObject();
}

std::shared_ptr<Asset> AssetBundleInfo::Require(Component* c, bool bind) {
    Object* user = c;
    // With bind the bundle is tied to the whole scene object, and so stays even if c alone is
    // removed from it. A null c reaches Retain as null and throws there.
    if (bind && c && c->sceneObject()) user = c->sceneObject();
    Retain(user);
    return mainObject();
}

void AssetBundleInfo::Dispose() {
    if (isDisposed()) return;
    UnloadBundle();
    for (const std::shared_ptr<AssetBundleInfo>& d : *deps) {
        if (d->isDisposed()) continue;  // removed on its own already
        auto it = std::find(d->depChildren->begin(), d->depChildren->end(), bundleName);
        if (it != d->depChildren->end()) d->depChildren->erase(it);
        d->Release();
    }
    ContainerPool<DepSet>::Give(std::move(deps));
    ContainerPool<NameList>::Give(std::move(depChildren));
    ContainerPool<RefList>::Give(std::move(references));
    _mainObject.reset();
    if (onUnloaded) {
        // The callback is taken out of the member before it runs, so it can't be called a second
        // time through this record. By now isDisposed is true and the containers are gone.
        auto fn = std::move(onUnloaded);
        onUnloaded = nullptr;
        fn(this);
    }
}

void AssetBundleInfo::UnloadBundle() {
    if (!bundle) return;
    if (AssetBundleManager::enableLog)
        Log::Info("Unload : " +
                  ExportTypeName(data ? data->compositeType : AssetBundleExportType::Asset) +
                  " >> " + (data ? std::string(data->debugName) : bundleName));
    // Assets already loaded stay usable, so mainObject still returns a cached one; without a
    // cached one it returns none, since bundle is now null.
    bundle->Unload(false);
    bundle.reset();
}

}  // namespace rf
