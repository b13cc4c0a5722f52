/*
 * Lays out the same small set of files twice, as a plain folder and as a zip archive, and checks
 * that Package gives the same answers for both. The fixture rebuilds both before each test that
 * uses it and deletes them afterwards, so a test may damage its copy. Reads go either straight
 * through ReadFile or through a Download that a second thread fills and Wait polls. The last test
 * goes one level up, from an address string through Application to a file of the installed
 * package.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BundleWorld.h"
#include "drivers/zip/ZipPackage.h"
#include "platform/Application.h"
#include "platform/Package.h"
#include "platform/Services.h"

using namespace rf;
using bt::Bytes;
namespace fs = std::filesystem;

namespace {

struct PackageFiles : ::testing::Test {
    Services run;
    fs::path dir =
        fs::path(::testing::TempDir()) / ("ringfall-package-test-" + std::to_string(::getpid()));
    // List() is compared with these keys unsorted, so a package must list its files in the map's
    // order, by name. An empty file and one of 100000 bytes cover both ends of the size range.
    std::map<std::string, std::vector<uint8_t>> files = {
        {"assets/AssetBundles/dep.all", Bytes("ABDT\r\n\r\n")},
        {"assets/AssetBundles/x.vorlitek", std::vector<uint8_t>(100000, 7)},
        {"assets/readme.txt", Bytes("")},
    };
    void SetUp() override {
        fs::remove_all(dir);
        for (auto& [inner, bytes] : files) {
            fs::create_directories((dir / "unpacked" / inner).parent_path());
            std::ofstream(dir / "unpacked" / inner, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        // This lies beside "unpacked", so "../outside.txt" names a real file: a read that let ".."
        // through would succeed here instead of failing for want of a file.
        std::ofstream(dir / "outside.txt") << "secret";
        ZipPackage::Write((dir / "game.zip").string(), files);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Gives up after 5000 sleeps of 1 ms and returns the download even if it is unfinished, so callers
// still have to check it.
std::shared_ptr<Download> Wait(std::shared_ptr<Download> d) {
    for (int i = 0; i < 5000 && !d->isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d;
}

}  // namespace

TEST(Package, InnerPathsStayInsideThePackage) {
    // An empty answer means the path is accepted. The dots in "c..d" are part of a longer name and
    // pass; a whole segment of "." or ".." does not.
    for (const char* ok : {"assets/AssetBundles/dep.all", "a", "a.b/c..d"})
        EXPECT_EQ(Package::CheckInnerPath(ok), "") << ok;
    for (const char* bad : {"", "/etc/passwd", "assets/../../x", "assets/./x", "assets//x",
                            "assets/", "a\\b", "a\nb"})
        EXPECT_NE(Package::CheckInnerPath(bad), "") << bad;
}

TEST_F(PackageFiles, DirectoryAndZipReadTheSameFiles) {
    for (const char* kind : {"unpacked", "game.zip"}) {
        SCOPED_TRACE(kind);
        auto pkg = Package::Open((dir / kind).string());
        std::vector<std::string> names;
        for (auto& [k, v] : files) names.push_back(k);
        EXPECT_EQ(pkg->List(), names);
        for (auto& [inner, bytes] : files) {
            EXPECT_TRUE(pkg->Exists(inner));
            EXPECT_EQ(pkg->ReadFile(inner), bytes);
        }
        EXPECT_FALSE(pkg->Exists("assets/none"));
        EXPECT_THROW(pkg->ReadFile("assets/none"), PackageError);
        EXPECT_THROW(pkg->ReadFile("../outside.txt"), PackageError);
        EXPECT_THROW(pkg->ReadFile("assets"), PackageError);  // a folder is no file
        // Reads on the package's thread come back whole.
        auto d = Wait(pkg->StartRead("assets/AssetBundles/x.vorlitek"));
        ASSERT_TRUE(d->ok()) << d->error();
        EXPECT_EQ(d->bytes(), files["assets/AssetBundles/x.vorlitek"]);
        auto missing = Wait(pkg->StartRead("assets/none"));
        EXPECT_TRUE(missing->isDone());
        EXPECT_FALSE(missing->ok());
        EXPECT_NE(missing->error().find("no file \"assets/none\""), std::string::npos)
            << missing->error();
    }
    EXPECT_THROW(Package::Open((dir / "outside.txt").string()), PackageError);  // not a zip archive
    EXPECT_THROW(Package::Open((dir / "nothing").string()), PackageError);
}

TEST_F(PackageFiles, DamagedZipEntriesAreErrors) {
    std::string zip = (dir / "game.zip").string();
    std::fstream f(zip, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Flip bytes inside the stored data of the large entry (after its local header).
    auto at =
        std::search(all.begin(), all.end(), std::begin("x.vorlitek"), std::end("x.vorlitek") - 1);
    ASSERT_NE(at, all.end());
    // The first match is in the local header, ahead of the data; the archive's central directory
    // repeats the name at the end. The name has 10 characters, so +40 lands 30 bytes past it,
    // inside the 100000 sevens.
    size_t pos = static_cast<size_t>(at - all.begin()) + 40;
    // A file stream needs a seek between reading and writing, so this also makes the write below
    // valid.
    f.seekp(static_cast<std::streamoff>(pos));
    f.write("\xde\xad\xbe\xef", 4);
    f.close();
    auto pkg = Package::Open(zip);
    EXPECT_THROW(pkg->ReadFile("assets/AssetBundles/x.vorlitek"), PackageError);
    EXPECT_EQ(pkg->ReadFile("assets/readme.txt"), Bytes(""));
}

TEST_F(PackageFiles, AddressesNameFilesOfTheInstalledPackage) {
    auto pkg = Package::Open((dir / "unpacked").string());
    Application::InstallPackage(run, pkg);
    const std::string root = pkg->path();
    EXPECT_EQ(Application::dataPath(run), root);
    struct Case {
        std::string address;
        std::string inner;  // empty: refused
    } cases[] = {
        {"jar:file://" + root + "!/assets/AssetBundles/dep.all", "assets/AssetBundles/dep.all"},
        {root + "!assets/AssetBundles/dep.all", "assets/AssetBundles/dep.all"},
        {root + "!/assets/AssetBundles/dep.all", ""},
        {"jar:file://" + root + "!/assets/../../outside.txt", ""},
        {"jar:file:///somewhere/else!/assets/AssetBundles/dep.all", ""},
        {"http://example.invalid/dep.all", ""},
        {(dir / "outside.txt").string(), ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Application::PackagePath(run, c.address, &why), c.inner) << c.address;
        auto d = Wait(Application::StartDownload(run, c.address));
        EXPECT_EQ(d->ok(), !c.inner.empty()) << c.address << ": " << d->error();
        if (c.inner.empty()) {
            EXPECT_FALSE(why.empty());
        }
    }
    // A null package uninstalls. The download then comes back already finished, so there is no
    // Wait.
    Application::InstallPackage(run, nullptr);
    auto none =
        Application::StartDownload(run, "jar:file://" + root + "!/assets/AssetBundles/dep.all");
    EXPECT_TRUE(none->isDone());
    EXPECT_NE(none->error().find("no installed package"), std::string::npos);
}
