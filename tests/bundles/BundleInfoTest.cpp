/*
 * Checks when a loaded bundle counts as unused, and what keeps it in use: a plain count, weakly
 * held owners, dependents, its age and its ready flag. Each test builds its infos by hand around
 * bundles made in memory, with no manager involved, and moves the scene's clock to age them.
 * Conditions are changed one at a time, so a wrong answer points at a single rule. Disposal and
 * copying from templates are checked through the same counts.
 */
#include <gtest/gtest.h>

#include "BundleWorld.h"
#include "bundles/AssetBundleInfo.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/SceneTemplate.h"

using namespace rf;
using bt::Bytes;

namespace {

// Carries no data; registering it lets the template JSON below name it as a component type, so the
// test can see that components are copied.
struct BundleMarker : ComponentOf<BundleMarker> {};
RF_COMPONENT(BundleMarker);

struct BundleInfo : ::testing::Test {
    // Each info keeps a plain pointer to this scene. The infos are locals of the tests, so they
    // are gone before the fixture destroys it.
    Scene scene;

    std::shared_ptr<AssetBundleInfo> Ready(const std::string& name,
                                           std::vector<uint8_t> file = bt::TextBundle()) {
        auto info = std::make_shared<AssetBundleInfo>();
        info->bundleName = name;
        info->scene = &scene;
        info->bundle = ContentBundle::FromMemory(scene.services(), std::move(file), name);
        info->setIsReady(true);
        return info;
    }
    void Advance(float seconds) {
        // Frames of half a second add up exactly in floating point: Advance(4) runs 8 frames and
        // Advance(1.5f) runs 3.
        for (float t = 0; t < seconds; t += 0.5f) scene.Frame(0.5f, 0.5f);
    }
};

}  // namespace

TEST_F(BundleInfo, OwnersAreWeakAndCountedOnce) {
    auto info = Ready("a");
    // EXPECT_THROW checks only the type, so the inner catch compares the message and throws the
    // exception on to it.
    EXPECT_THROW(
        try {
            info->Retain(static_cast<Object*>(nullptr));
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Please set the user!");
            throw;
        },
        std::invalid_argument);
    SceneObject* owner = scene.CreateObject("owner");
    SceneObject* other = scene.CreateObject("other");
    info->Retain(owner);
    info->Retain(owner);
    EXPECT_EQ(info->UpdateReference(), 1);
    info->Retain(other);
    info->Release(other);
    info->Release(other);  // not there any more: nothing happens
    EXPECT_EQ(info->UpdateReference(), 1);

    // Past the minimum life time, so the owner alone decides the next answer.
    Advance(6);
    EXPECT_FALSE(info->isUnused());  // its owner still exists
    scene.DestroyImmediate(owner);   // no Release: the weak reference reads as gone
    EXPECT_TRUE(info->isUnused());
    EXPECT_EQ(info->UpdateReference(), 0);
}

TEST_F(BundleInfo, UnusedNeedsReadyUncountedAndOldEnough) {
    auto info = Ready("a");
    EXPECT_FALSE(info->isUnused());  // younger than minLifeTime (5 s)
    Advance(4);
    EXPECT_FALSE(info->isUnused());
    // 4 + 1.5 = 5.5 s, just over the 5 s minimum.
    Advance(1.5f);
    EXPECT_TRUE(info->isUnused());
    // Without an argument this is the plain count, which needs a matching Release, unlike an owner
    // that can simply disappear.
    info->Retain();
    EXPECT_FALSE(info->isUnused());
    info->Release();
    info->ResetLifeTime();
    EXPECT_FALSE(info->isUnused());
    info->setIsReady(false);
    Advance(6);
    EXPECT_FALSE(info->isUnused());  // not ready, whatever its counts
    // An asset is an owner too: it is gone once its last holder lets go.
    info->setIsReady(true);
    Advance(6);
    auto asset = std::make_shared<Material>();
    info->Retain(asset.get());
    EXPECT_FALSE(info->isUnused());
    asset.reset();
    EXPECT_TRUE(info->isUnused());
}

TEST_F(BundleInfo, DependenciesHoldTheirTargetsUntilDisposed) {
    auto dep = Ready("dep");
    auto top = Ready("top");
    // The repeated dependency counts once and the null one is ignored, which leaves a count of 1
    // and a single name among the dependents.
    top->AddDependency(dep);
    top->AddDependency(dep);
    top->AddDependency(nullptr);
    EXPECT_EQ(dep->refCount(), 1);
    EXPECT_EQ(*dep->dependents(), std::vector<std::string>{"top"});
    Advance(6);
    EXPECT_FALSE(dep->isUnused());
    EXPECT_TRUE(top->isUnused());
    int unloaded = 0;
    top->onUnloaded = [&](AssetBundleInfo* i) {
        EXPECT_EQ(i, top.get());
        ++unloaded;
    };
    // Taken before disposal to show that the bundle itself is freed, not merely that the info
    // dropped its pointer.
    std::weak_ptr<ContentBundle> bundle = top->bundle;
    top->Dispose();
    // The second call must do nothing: the callback runs once, and the dependency's count is not
    // taken down twice.
    top->Dispose();
    EXPECT_EQ(unloaded, 1);
    EXPECT_TRUE(top->isDisposed());
    EXPECT_EQ(top->bundle, nullptr);
    EXPECT_TRUE(bundle.expired());
    EXPECT_EQ(dep->refCount(), 0);
    EXPECT_TRUE(dep->dependents()->empty());
    EXPECT_TRUE(dep->isUnused());
}

TEST_F(BundleInfo, InstantiateCopiesOnlyTemplates) {
    auto text = Ready("text");
    EXPECT_EQ(text->Instantiate(), nullptr);
    EXPECT_EQ(text->UpdateReference(), 0);  // nothing retained
    EXPECT_NE(text->mainObject(), nullptr);

    // The template comes first and so is the main asset that Instantiate copies; the text entry
    // after it must not matter.
    auto tpl = Ready("tpl", BundleFile::Write({{BundleAssetKind::Template, "thing",
                                                Bytes(R"({"templates": [{"name": "Thing",
                                                   "components": [{"type": "BundleMarker"}],
                                                   "children": [{"name": "Part"}]}]})")},
                                               {BundleAssetKind::Text, "later", Bytes("x")}}));
    SceneObject* a = tpl->Instantiate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "Thing");
    EXPECT_FALSE(a->isTemplate());
    EXPECT_TRUE(a->activeSelf());
    EXPECT_NE(a->Get<BundleMarker>(), nullptr);
    EXPECT_NE(a->FindChild("Part"), nullptr);
    SceneObject* b = tpl->Instantiate(Vec3{1, 2, 3}, Quat{}, false);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_NEAR(b->position().y, 2, 1e-6);
    // Each copy is an owner of its own, so destroying both brings the number back to 0 without a
    // Release.
    EXPECT_EQ(tpl->UpdateReference(), 2);
    scene.DestroyImmediate(a);
    scene.DestroyImmediate(b);
    EXPECT_EQ(tpl->UpdateReference(), 0);

    // Require records the user (or, bound, its object) and gives the main asset.
    SceneObject* holder = scene.CreateObject("holder");
    BundleMarker* m = holder->Add<BundleMarker>();
    EXPECT_EQ(tpl->Require(m, true), tpl->mainObject());
    // Bound, the holder was recorded, so releasing the component changes nothing.
    tpl->Release(m);
    EXPECT_EQ(tpl->UpdateReference(), 1);  // the object, not the component
    tpl->Release(holder);
    // Unbound, the component itself is recorded, and now releasing its object changes nothing.
    tpl->Require(m, false);
    tpl->Release(holder);
    EXPECT_EQ(tpl->UpdateReference(), 1);
}
