#include <gtest/gtest.h>

#include "BundleWorld.h"
#include "bundles/AndroidAssetBundleLoader.h"
#include "bundles/BundleReadError.h"
#include "bundles/IOSAssetBundleLoader.h"
#include "bundles/MobileAssetBundleLoader.h"
#include "core/Log.h"
#include "platform/TextAsset.h"

using namespace rf;
using bt::Bytes;

namespace {

using Manager = bt::BundleWorld;

// Records what a load reported: how often the handler ran and the last info it got, which is null
// for a failed load.
struct Result {
    int calls = 0;
    std::shared_ptr<AssetBundleInfo> info;
    // The handler captures this object by address, so the Result has to stay in place and outlive
    // the batch that calls it.
    AssetBundleLoader::Handler handler() {
        return [this](const std::shared_ptr<AssetBundleInfo>& i) {
            ++calls;
            info = i;
        };
    }
};

std::string Text(const std::shared_ptr<AssetBundleInfo>& info) {
    auto t = std::dynamic_pointer_cast<TextAsset>(info->mainObject());
    return t ? t->text : "<none>";
}

// The order in which bundles were served a request slot.
std::vector<std::string> Served(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    // Keeps only entries that start with the five characters "load:" and cuts them off, so
    // "load:ui/main" becomes "ui/main" while "start:" and "enqueue:" entries are dropped.
    for (const std::string& t : trace)
        if (t.rfind("load:", 0) == 0) out.push_back(t.substr(5));
    return out;
}

}  // namespace

TEST_F(Manager, LoadsABundleAfterItsDependenciesAndDescramblesIt) {
    std::vector<uint8_t> file = bt::TextBundle("top text");
    AddBundle("ui/shared", {}, bt::TextBundle("shared text"));
    AddBundle("ui/main", {"ui/shared"}, file);
    InitIndex();
    Result r;
    mgr->Load("UI/Main", r.handler());  // paths are matched in lower case
    ASSERT_TRUE(RunBatch());
    ASSERT_EQ(r.calls, 1);
    ASSERT_NE(r.info, nullptr);
    EXPECT_EQ(r.info->bundle->fileBytes(), file);  // byte for byte as before scrambling
    EXPECT_EQ(Text(r.info), "top text");
    EXPECT_EQ(Served(trace), (std::vector<std::string>{"ui/shared", "ui/main"}));
    auto shared = mgr->GetBundleInfo("ui/shared");
    ASSERT_NE(shared, nullptr);
    // The one reference is held by ui/main, which depends on this bundle.
    EXPECT_EQ(shared->refCount(), 1);
    EXPECT_EQ(Text(shared), "shared text");
    EXPECT_EQ(mgr->GetBundleInfo("ui/main"), r.info);
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, RequestsForOneBundleShareOneLoader) {
    AddBundle("a");
    InitIndex();
    Result first, second, third;
    auto l1 = mgr->Load("a", first.handler());
    auto l2 = mgr->Load("a", second.handler());
    // The second request joins the loader of the first, and both handlers are still called once
    // each from a single read.
    EXPECT_EQ(l1, l2);
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.info, second.info);
    EXPECT_EQ(Count("load:a"), 1);
    // A later request for a loaded bundle is answered again without loading it again.
    mgr->Load("a", third.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(third.info, first.info);
    EXPECT_EQ(Count("load:a"), 1);
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, ShortNameAndFullNameReachTheSameLoader) {
    // A dependency file written elsewhere: full names are not the digests of short names.
    AssetBundleData dep = bt::Record("dep"), top = bt::Record("top");
    dep.fullName = "dep.bundle";
    top.fullName = "top.bundle";
    top.dependencies = {"dep.bundle"};
    dep.hash = bt::HashOf(bt::TextBundle("d"));
    top.hash = bt::HashOf(bt::TextBundle("t"));
    records = {dep, top};
    pkg->AddFile(Stored("dep.bundle"), [] {
        auto b = bt::TextBundle("d");
        for (auto& x : b) x ^= bt::kKey;
        return b;
    }());
    pkg->AddFile(Stored("top.bundle"), [] {
        auto b = bt::TextBundle("t");
        for (auto& x : b) x ^= bt::kKey;
        return b;
    }());
    InitIndex(true);
    Result viaShort, viaTop;
    auto l1 = mgr->Load("dep", viaShort.handler());
    mgr->Load("top", viaTop.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(Count("load:dep"), 1);  // not once by short name and once as a dependency
    EXPECT_EQ(viaShort.info, mgr->loadedBundles().at("dep.bundle"));
    EXPECT_EQ(viaShort.info->refCount(), 1);
    EXPECT_EQ(l1->bundleName, "dep.bundle");
    EXPECT_EQ(*mgr->GetAssetBundleFullName("top"), "top.bundle");
}

TEST_F(Manager, UnknownPathsFailAtOnce) {
    AddBundle("a");
    InitIndex();
    Result r;
    r.calls = 0;
    mgr->Load("no/such/bundle", r.handler());
    ASSERT_TRUE(RunBatch(1));
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.info, nullptr);
    EXPECT_TRUE(Logged("Cant load AB : " + AssetBundleManager::BundleFileName("no/such/bundle")));
    EXPECT_TRUE(Logged("no bundle for \"no/such/bundle\""));
    EXPECT_EQ(mgr->requestRemain(),
              AssetBundleManager::MAX_REQUEST);  // no slot was taken, none is given
}

TEST_F(Manager, FailuresAreReportedAndGiveTheirSlotBack) {
    AddBundle("missing-file");
    pkg->RemoveFile(Stored(records.back().fullName));
    AddBundle("wrong-key");
    pkg->AddFile(Stored(records.back().fullName), bt::TextBundle());  // stored unscrambled
    AddBundle("needs-missing", {"missing-file", "not-in-index"});
    records.back().dependencies.push_back("not-in-index.vorlitek");
    InitIndex();
    Result a, b, c;
    mgr->Load("missing-file", a.handler());
    mgr->Load("wrong-key", b.handler());
    mgr->Load("needs-missing", c.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.info, nullptr);
    EXPECT_TRUE(Logged("_loadAssetBundleWww error:jar:file://mem!/assets/AssetBundles/" +
                       std::string(records[0].fullName)));
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(b.info, nullptr);  // not a bundle: an error, not a success without a bundle
    EXPECT_TRUE(Logged("no \"RFBN\" tag"));
    // Failed dependencies do not fail the bundle that needs them.
    ASSERT_NE(c.info, nullptr);
    EXPECT_EQ(Text(c.info), "hello");
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
    // An errored loader reports its error again to later requests, without another read.
    Result again;
    mgr->Load("missing-file", again.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(Count("load:missing-file"), 1);
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, ServesAtMostOneHundredAtATime) {
    for (int i = 0; i < 150; ++i) AddBundle("b" + std::to_string(i));
    InitIndex();
    int done = 0;
    for (int i = 0; i < 150; ++i)
        mgr->Load("b" + std::to_string(i), [&](auto& info) { done += info != nullptr; });
    Frames(1);
    EXPECT_EQ(Served(trace).size(), 100u);
    EXPECT_EQ(mgr->requestRemain(), 0);
    EXPECT_EQ(mgr->queuedCount(), 50u);
    Frames(1);  // the first hundred complete, which frees their slots
    EXPECT_EQ(done, 100);
    EXPECT_EQ(Served(trace).size(), 100u);
    EXPECT_EQ(mgr->requestRemain(), 100);
    Frames(1);  // and the rest are served
    EXPECT_EQ(Served(trace).size(), 150u);
    EXPECT_EQ(mgr->requestRemain(), 50);
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(done, 150);
    EXPECT_EQ(mgr->progress().total, 150);
    EXPECT_EQ(mgr->progress().complete, 150);
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, PriorityThenStartOrderDecidesWhoIsServed) {
    for (int i = 0; i < 103; ++i) AddBundle("filler" + std::to_string(i));
    for (const char* n : {"low", "high", "early", "late"}) AddBundle(n);
    InitIndex();
    // Fills the 100 slots first; otherwise the four bundles under test would be served on arrival
    // and their order would prove nothing.
    for (int i = 0; i < 100; ++i) mgr->Load("filler" + std::to_string(i), nullptr);
    Frames(1);  // every slot taken: the next ones wait in the queue together
    mgr->Load("low", 1, nullptr);
    mgr->Load("high", 5, nullptr);
    mgr->Load("early", 0, nullptr);
    mgr->Load("late", 0, nullptr);
    ASSERT_TRUE(RunBatch());
    std::vector<std::string> s = Served(trace);
    // The four last served are the ones that waited. Priority 5 goes before 1, and the two with
    // priority 0 keep the order in which they were requested.
    std::vector<std::string> tail(s.end() - 4, s.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"high", "low", "early", "late"}));
}

TEST_F(Manager, RaisingAPriorityRaisesTheDependencies) {
    AddBundle("leaf");
    AddBundle("mid", {"leaf"});
    AddBundle("top", {"mid"});
    AddBundle("other");
    InitIndex();
    auto top = mgr->Load("top", nullptr);
    Frames(1);
    // The frame before has already made loaders for the dependencies, and CreateLoader hands back
    // those same objects, so the priorities set through top can be read from them.
    auto mid = mgr->CreateLoader(AssetBundleManager::BundleFileName("mid"), "");
    auto leaf = mgr->CreateLoader(AssetBundleManager::BundleFileName("leaf"), "");
    top->setPrority(7);
    EXPECT_EQ(mid->prority(), 7);
    EXPECT_EQ(leaf->prority(), 7);
    // With leaf at 9, raising top to 8 lifts mid from 7 to 8 but must not pull leaf down.
    leaf->setPrority(9);  // a dependency above the requester keeps its own
    top->setPrority(8);
    EXPECT_EQ(leaf->prority(), 9);
    EXPECT_EQ(mid->prority(), 8);
    // A negative result means served earlier, so the higher priority compares as the smaller one.
    EXPECT_LT(leaf->CompareTo(*top), 0);
    EXPECT_GT(top->CompareTo(*leaf), 0);
}

TEST_F(Manager, ALoaderWhoseDependenciesAreDoneIsQueuedAtOnce) {
    AddBundle("dep");
    AddBundle("top", {"dep"});
    InitIndex();
    mgr->Load("dep", nullptr);
    ASSERT_TRUE(RunBatch());
    // Drops the events of dep, so that the trace below shows top alone. Its start, queueing and
    // serving fall within a single frame.
    trace.clear();
    mgr->Load("top", nullptr);
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"start:top", "enqueue:top", "load:top"}));
}

// An index whose bundles need each other (the tool refuses to pack one) still loads them,
// and says which bundles go round, once.
TEST_F(Manager, DependencyCyclesStillLoadAndAreSaid) {
    AddBundle("a", {"b"});
    AddBundle("b", {"a"});
    InitIndex();
    std::vector<std::string> errors;
    int sub = Log::Subscribe([&](Log::Level level, const std::string& msg) {
        if (level == Log::Level::Error) errors.push_back(msg);
    });
    Result r;
    mgr->Load("a", r.handler());
    ASSERT_TRUE(RunBatch(20));
    Log::Unsubscribe(sub);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("depends on \"a\", which needs it in turn (a circle of dependencies)"),
              std::string::npos)
        << errors[0];
    ASSERT_NE(r.info, nullptr);
    auto b = mgr->GetBundleInfo("b");
    ASSERT_NE(b, nullptr);
    // b finished first (a was not ready to be its dependency); a then counts as b's user.
    EXPECT_EQ(b->refCount(), 1);
    EXPECT_EQ(r.info->refCount(), 0);
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, UnusedBundlesGoAfterTheirMinimumLifeTimeAtMostTwentyPerCall) {
    AddBundle("dep");
    for (int i = 0; i < 24; ++i) AddBundle("top" + std::to_string(i), {"dep"});
    InitIndex();
    for (int i = 0; i < 24; ++i) mgr->Load("top" + std::to_string(i), nullptr);
    Frames(1);
    ASSERT_TRUE(mgr->isCurrentLoading());
    // Called while loads are running, when a bundle just loaded may have no user yet. The 25
    // bundles counted after the batch show that nothing was dropped.
    mgr->UnloadUnusedBundle(false);  // during a batch: nothing
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(mgr->loadedBundles().size(), 25u);
    // The two steps straddle the minimum life time: 4.9 is too early, and 0.2 more, 5.1 in total,
    // is enough.
    scene.Frame(4.9f, 4.9f);
    mgr->CheckUnusedBundle();
    EXPECT_EQ(mgr->loadedBundles().size(), 25u);  // kept at least minLifeTime after the batch
    scene.Frame(0.2f, 0.2f);
    mgr->CheckUnusedBundle();
    // One call removes 20 of the 24 tops. The remaining 4 still hold dep, which makes 5 bundles.
    EXPECT_EQ(mgr->loadedBundles().size(), 5u);
    mgr->CheckUnusedBundle();  // the last tops go, and then the dependency they held
    EXPECT_TRUE(mgr->loadedBundles().empty());
    EXPECT_EQ(Count("unload:dep"), 1);
    EXPECT_EQ(trace.back(), "unload:dep");
}

TEST_F(Manager, AnUnloadedBundleLoadsAgain) {
    AddBundle("a");
    InitIndex();
    auto loader = mgr->Load("a", nullptr);
    ASSERT_TRUE(RunBatch());
    EXPECT_TRUE(mgr->RemoveBundle("a"));
    EXPECT_FALSE(mgr->RemoveBundle("a"));
    // Unloading resets the loader. If it stayed in its loaded state, the next request would be
    // answered with a bundle that is gone.
    EXPECT_EQ(loader->state, State_None);
    EXPECT_EQ(loader->bundleInfo, nullptr);
    Result r;
    mgr->Load("a", r.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(Count("load:a"), 2);
    ASSERT_NE(r.info, nullptr);
    EXPECT_EQ(Text(r.info), "hello");
}

TEST_F(Manager, RemoveAllAbandonsLoadsAndFreesEverySlot) {
    for (int i = 0; i < 120; ++i) AddBundle("b" + std::to_string(i));
    InitIndex();
    for (int i = 0; i < 120; ++i) mgr->Load("b" + std::to_string(i), nullptr);
    Frames(1);
    // Of the 120 requests, 100 hold slots and 20 are queued, so RemoveAll has both kinds to clear.
    ASSERT_EQ(mgr->requestRemain(), 0);
    mgr->RemoveAll();
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
    EXPECT_FALSE(mgr->isCurrentLoading());
    // Gives the reads that were already under way time to finish; their results must not be added
    // to the emptied manager.
    Frames(3);
    EXPECT_TRUE(mgr->loadedBundles().empty());  // the abandoned reads made nothing
    Result r;
    mgr->Load("b5", r.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_NE(r.info, nullptr);
}

TEST_F(Manager, ABundleThatIsNotTheOneTheIndexHashedFails) {
    AddBundle("same");
    AddBundle("upper case");
    for (char& c : records.back().hash)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A whole, well-formed bundle (its own checksum holds), but not the one that was packed.
    AddBundle("replaced", {}, bt::TextBundle("packed"));
    std::vector<uint8_t> other = bt::TextBundle("swapped in");
    for (uint8_t& b : other) b ^= bt::kKey;
    pkg->AddFile(Stored(records.back().fullName), other);
    AddBundle("no hash");
    records.back().hash = "\x1b[31m";
    InitIndex();
    Result same, upper, replaced, none;
    mgr->Load("same", same.handler());
    mgr->Load("upper case", upper.handler());
    mgr->Load("replaced", replaced.handler());
    mgr->Load("no hash", none.handler());
    ASSERT_TRUE(RunBatch());
    ASSERT_NE(same.info, nullptr);
    ASSERT_NE(upper.info, nullptr);
    EXPECT_EQ(replaced.calls, 1);
    EXPECT_EQ(replaced.info, nullptr);
    EXPECT_EQ(none.info, nullptr);
    std::string full = std::string(records[2].fullName);
    EXPECT_TRUE(Logged("bundle " + full + ": the content hash " +
                       bt::HashOf(bt::TextBundle("swapped in")) + " is not the \"" +
                       std::string(records[2].hash) + "\" of the dependency index"));
    EXPECT_TRUE(Logged("is not the \"\\x1b[31m\" of the dependency index"));
    EXPECT_EQ(mgr->loadedBundles().count(full), 0u);
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, InitReadsTheDependencyFileFromThePackage) {
    AddBundle("a");
    struct Case {
        const char* label;
        std::function<void()> prepare;
        bool index;
        const char* logged;
    } cases[] = {
        {"text",
         [&] { pkg->AddFile(Stored("dep.all"), AssetBundleDataWriter::WriteText(records)); }, true,
         ""},
        {"binary",
         [&] { pkg->AddFile(Stored("dep.all"), AssetBundleDataWriter::WriteBinary(records)); },
         true, ""},
        {"missing", [&] { pkg->RemoveFile(Stored("dep.all")); }, false,
         "jar:file://mem!/assets/AssetBundles/dep.all not exist!"},
        {"malformed", [&] { pkg->AddFile(Stored("dep.all"), Bytes("ABDT\r\nd\nf\ns\nh\nnope\n")); },
         false, "dep.all: line 6: compositeType \"nope\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        c.prepare();
        bool called = false;
        mgr->Init([&] { called = true; });
        Frames(2);
        EXPECT_TRUE(called);
        EXPECT_EQ(mgr->depInfoReader() != nullptr, c.index);
        if (*c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        EXPECT_FALSE(Logged(dataDir)) << "the file was read from the package, not the cache folder";
    }
    // Without an index every request fails cleanly.
    Result r;
    mgr->Load("a", r.handler());
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.info, nullptr);
}

TEST_F(Manager, InitFromAStreamKeepsNoHalfReadIndex) {
    AddBundle("a");
    InitIndex();
    ASSERT_NE(mgr->depInfoReader(), nullptr);
    ByteStream bad(
        Bytes("ABDB\x02\x00\x00\x00\x01"
              "A"));
    EXPECT_THROW(mgr->Init(bad, nullptr), BundleReadError);
    EXPECT_TRUE(bad.isClosed());
    EXPECT_EQ(mgr->depInfoReader(), nullptr);
    ByteStream tooShort(Bytes("ABDT"));
    bool called = false;
    mgr->Init(tooShort, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(mgr->depInfoReader(), nullptr);
}

TEST_F(Manager, TheSingletonLivesOnItsOwnObject) {
    AssetBundleManager* m = AssetBundleManager::Instance(scene);
    EXPECT_EQ(m, mgr);  // the first manager of the scene
    scene.DestroyImmediate(mgr->sceneObject());
    EXPECT_EQ(AssetBundleManager::Instance(), nullptr) << "gone with its object";
    AssetBundleManager* made = AssetBundleManager::Instance(scene);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, mgr);
    EXPECT_EQ(made->sceneObject()->name, "AssetBundleManager");
    EXPECT_EQ(AssetBundleManager::Instance(), made);
    mgr = made;
}

TEST_F(Manager, UnloadLogLineIsSwitched) {
    AddBundle("a");
    InitIndex();
    mgr->Load("a", nullptr);
    ASSERT_TRUE(RunBatch());
    AssetBundleManager::enableLog = true;
    mgr->RemoveBundle("a");
    // The switch is static and would otherwise stay on for the tests that follow.
    AssetBundleManager::enableLog = false;
    EXPECT_TRUE(Logged("Unload : Asset >> a"));
}

namespace {

// A manager that differs only in the loader type it creates. Overriding one CreateLoader hides the
// base class overloads of that name, so the using declaration brings them back for calls with a
// bundle name.
template <class L>
struct PlatformManager : AssetBundleManager {
    std::shared_ptr<AssetBundleLoader> CreateLoader() override { return std::make_shared<L>(); }
    using AssetBundleManager::CreateLoader;
};

// Runs the same fixture with the platform manager by replacing the step that makes the manager;
// the package, records and log work as in the other tests.
template <class L>
struct PlatformLoaders : bt::BundleWorld {
    AssetBundleManager* MakeManager() override {
        return scene.CreateObject("M")->Add<PlatformManager<L>>();
    }
};

}  // namespace

using AndroidLoaders = PlatformLoaders<AndroidAssetBundleLoader>;
using IOSLoaders = PlatformLoaders<IOSAssetBundleLoader>;

// AddBundle stores its file scrambled, and this loader uses the bytes as they are, so that bundle
// must fail. The second one is stored plain, with a hash over the same plain bytes, and must load.
TEST_F(AndroidLoaders, ReadBundlesAsStoredWithoutDescrambling) {
    AddBundle("scrambled");
    records.push_back(bt::Record("plain"));
    records.back().hash = bt::HashOf(bt::TextBundle("plain text"));
    pkg->AddFile(Stored(records.back().fullName), bt::TextBundle("plain text"));
    InitIndex();
    Result scrambled, plain;
    mgr->Load("scrambled", scrambled.handler());
    mgr->Load("plain", plain.handler());
    ASSERT_TRUE(RunBatch());
    ASSERT_NE(plain.info, nullptr);
    EXPECT_EQ(Text(plain.info), "plain text");
    EXPECT_EQ(scrambled.calls, 1);
    EXPECT_EQ(scrambled.info, nullptr);  // not readable as stored: reported, not empty
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(IOSLoaders, ReadByFilePathAndReportFailures) {
    AddBundle("there");
    AddBundle("gone");
    pkg->RemoveFile(Stored(records.back().fullName));
    InitIndex();
    Result there, gone;
    mgr->Load("there", there.handler());
    mgr->Load("gone", gone.handler());
    ASSERT_TRUE(RunBatch());  // a failed read ends the batch instead of holding its slot
    ASSERT_NE(there.info, nullptr);
    EXPECT_EQ(Text(there.info), "hello");
    EXPECT_EQ(gone.calls, 1);
    EXPECT_EQ(gone.info, nullptr);
    EXPECT_TRUE(Logged("_loadAssetBundleWww error:mem!assets/AssetBundles/" +
                       std::string(records.back().fullName)));
    EXPECT_EQ(mgr->requestRemain(), AssetBundleManager::MAX_REQUEST);
}

TEST_F(Manager, AnInactiveManagerReportsThatItCannotRead) {
    AddBundle("a");
    pkg->AddFile(Stored("dep.all"), AssetBundleDataWriter::WriteText(records));
    mgr->sceneObject()->SetActive(false);
    bool called = false;
    mgr->Init([&] { called = true; });
    // No frame has been advanced since Init, so the callback must have run inside the call. The
    // dependency file is present, which leaves the inactive object as the reason for the missing
    // index.
    EXPECT_TRUE(called);  // at once, not never
    EXPECT_TRUE(Logged("AssetBundleManager is not active"));
    EXPECT_EQ(mgr->depInfoReader(), nullptr);
}
