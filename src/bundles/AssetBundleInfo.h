// The record of one loaded content bundle: the bundle, its dependency record, and what
// keeps it loaded: explicit retains and dependent bundles (refCount), owner objects that
// still exist (weak references), and a minimum time after it became ready.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundles/AssetBundleData.h"
#include "core/Math.h"
#include "core/Object.h"
#include "platform/ContentBundle.h"

namespace rf {

class Component;
class Scene;
class SceneObject;

class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
public:
    AssetBundleInfo();
    virtual ~AssetBundleInfo();
    AssetBundleInfo(const AssetBundleInfo&) = delete;
    AssetBundleInfo& operator=(const AssetBundleInfo&) = delete;

    std::function<void(AssetBundleInfo*)> onUnloaded;  // called once, by Dispose
    std::shared_ptr<ContentBundle> bundle;             // none once unloaded
    std::string bundleName;                            // lower-case file name; the manager's key
    std::shared_ptr<AssetBundleData> data;
    float minLifeTime = 5;  // seconds a ready bundle stays after it became ready
    // The manager's scene: its game clock times that life (none reads as time 0) and its main
    // asset, when a template, is loaded into it.
    Scene* scene = nullptr;

    bool isReady() const { return _isReady; }
    // Marking a record ready starts its minimum life time.
    void setIsReady(bool ready);
    int32_t refCount() const { return _refCount; }
    float readyTime() const { return _readyTime; }

    void Retain() { ++_refCount; }
    void Release() { --_refCount; }
    // Records owner as a user (once); throws std::invalid_argument "Please set the user!"
    // when owner is null.
    void Retain(Object* owner);
    void Release(const Object* owner);
    // Records that this bundle depends on target, which counts this one as a user.
    void AddDependency(const std::shared_ptr<AssetBundleInfo>& target);
    void ResetLifeTime();
    // Drops the users that no longer exist; returns how many are left.
    int32_t UpdateReference();
    // Ready, not counted as used, no user left, and older than minLifeTime.
    bool isUnused();

    // The bundle's first asset, loaded on first use; none when not ready or it fails to load.
    virtual std::shared_ptr<Asset> mainObject();
    // A copy of the main asset when it is a template, retained as a user; otherwise none.
    virtual SceneObject* Instantiate() { return Instantiate(true); }
    virtual SceneObject* Instantiate(bool enable);
    virtual SceneObject* Instantiate(Vec3 position, Quat rotation, bool enable);
    // Retains user and returns the main asset.
    std::shared_ptr<Asset> Require(Object* user);
    // The user is c, or with bind its scene object.
    std::shared_ptr<Asset> Require(Component* c, bool bind);

    // Unloads the bundle, releases the bundles it depends on, gives back the containers and
    // calls onUnloaded. The record is not used after it.
    virtual void Dispose();
    // Unloads the bundle only, keeping what was taken from it.
    void UnloadBundle();
    bool isDisposed() const { return !deps; }

    const std::vector<std::shared_ptr<AssetBundleInfo>>* dependencies() const { return deps.get(); }
    const std::vector<std::string>* dependents() const { return depChildren.get(); }

private:
    SceneObject* Copy(const Vec3* position, const Quat* rotation, bool enable);

    float _readyTime = 0;
    bool _isReady = false;
    std::shared_ptr<Asset> _mainObject;
    int32_t _refCount = 0;
    std::unique_ptr<std::vector<std::shared_ptr<AssetBundleInfo>>> deps;  // a set: no repeats
    std::unique_ptr<std::vector<std::string>> depChildren;
    std::unique_ptr<std::vector<Ref<Object>>> references;
};

}  // namespace rf
