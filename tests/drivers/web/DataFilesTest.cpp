/*
 * Checks that data files written to a folder survive a page reload by way of the browser's text
 * storage. The fixture keeps one shelf of stored text and hands out a separate folder path per
 * simulated load, so a value can only reach a later folder through Save and Restore. Log messages
 * are collected by level, which lets the tests count warnings and errors as well as compare file
 * contents.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/Json.h"
#include "core/Log.h"
#include "drivers/web/DataFiles.h"
#include "drivers/web/FakeStorage.h"
#include "platform/Resources.h"

using namespace rf;
using rf::test::FakeStorage;
using rf::test::Shelf;
using rf::web::DataFiles;
namespace fs = std::filesystem;

namespace {

// Two page loads share the browser's storage; each has a fresh, empty data folder.
struct DataFilesTest : ::testing::Test {
    Shelf shelf;
    FakeStorage storage{shelf};
    fs::path root;
    std::vector<std::string> warnings, errors;
    // Declared after the two vectors, since the callback pushes into them; the destructor
    // unsubscribes before they are destroyed.
    int sub = Log::Subscribe([this](Log::Level l, const std::string& m) {
        if (l == Log::Level::Warning) warnings.push_back(m);
        if (l == Log::Level::Error) errors.push_back(m);
    });

    DataFilesTest() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
        // temporary or a literal.
        std::string tmpl = (fs::temp_directory_path() / "ringfall-datafiles-XXXXXX").string();
        root = mkdtemp(tmpl.data());
    }
    ~DataFilesTest() override {
        Log::Unsubscribe(sub);
        fs::remove_all(root);
    }
    // Only builds the path and creates nothing, so a test can still check whether Restore made the
    // folder.
    std::string Load(int n) const { return (root / ("load" + std::to_string(n))).string(); }
    std::string Read(const std::string& dir, const char* name) const {
        // The marker keeps an absent file distinct from an empty one.
        return Resources::ReadTextFile((fs::path(dir) / name).string()).value_or("<missing>");
    }
};

TEST_F(DataFilesTest, FilesWrittenInOneLoadAreThereInTheNext) {
    DataFiles first(storage, Load(1));
    first.Restore();
    first.Save();
    EXPECT_EQ(shelf.writes, 0) << "an empty folder stores nothing";
    ASSERT_TRUE(Resources::WriteTextFile(Load(1) + "/quality.txt", "1\n"));
    ASSERT_TRUE(Resources::WriteTextFile(Load(1) + "/remote_settings.json", "{\"a\": 1}"));
    ASSERT_TRUE(Resources::WriteTextFile(Load(1) + "/quality.txt.tmp-Ab12Cd", "unfinished"));
    first.Save();
    first.Save();
    EXPECT_EQ(shelf.writes, 1) << "unchanged files are not stored again";

    DataFiles second(storage, Load(2));
    second.Restore();
    EXPECT_EQ(Read(Load(2), "quality.txt"), "1\n");
    EXPECT_EQ(Read(Load(2), "remote_settings.json"), "{\"a\": 1}");
    EXPECT_EQ(Read(Load(2), "quality.txt.tmp-Ab12Cd"), "<missing>");
    // Restoring counts as being up to date: the write count stays at 1 until quality.txt really
    // changes below.
    second.Save();
    EXPECT_EQ(shelf.writes, 1) << "what was restored is not stored again";
    ASSERT_TRUE(Resources::WriteTextFile(Load(2) + "/quality.txt", "0\n"));
    second.Save();
    DataFiles third(storage, Load(3));
    third.Restore();
    EXPECT_EQ(Read(Load(3), "quality.txt"), "0\n");
}

TEST_F(DataFilesTest, StoredNamesThatLeaveTheFolderAreNeverWritten) {
    shelf.items[DataFiles::kKey] =
        Json{{"../escape.txt", "x"}, {"/abs.txt", "x"}, {"a/b.txt", "x"}, {"..", "x"}, {"", "x"},
             {"number.txt", 5},      {"ok.txt", "fine"}}
            .dump();
    DataFiles files(storage, Load(1));
    files.Restore();
    EXPECT_EQ(Read(Load(1), "ok.txt"), "fine");
    // From load1, "../escape.txt" would land here, directly in the root. Of the seven entries only
    // ok.txt is accepted; five bad names and one value that is not a string make the six skipped.
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
    EXPECT_FALSE(fs::exists(Load(1) + "/a"));
    EXPECT_FALSE(fs::exists(Load(1) + "/number.txt"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("skipped 6"), std::string::npos) << warnings[0];
}

TEST_F(DataFilesTest, RefusedStorageIsLoggedOnceAndTriedAgain) {
    DataFiles files(storage, Load(1));
    ASSERT_TRUE(Resources::WriteTextFile(Load(1) + "/quality.txt", "1\n"));
    // The error stays set until cleared, so both saves fail but log one error. The third save has
    // no new file change and must still write.
    shelf.writeError = "QuotaExceededError: full";
    files.Save();
    files.Save();
    EXPECT_EQ(errors.size(), 1u);
    shelf.writeError.clear();
    files.Save();
    EXPECT_EQ(shelf.writes, 1);
    DataFiles next(storage, Load(2));
    next.Restore();
    EXPECT_EQ(Read(Load(2), "quality.txt"), "1\n");
}

TEST_F(DataFilesTest, StoredTextThatIsNoObjectIsIgnored) {
    shelf.items[DataFiles::kKey] = "[\"quality.txt\"]";
    DataFiles files(storage, Load(1));
    files.Restore();
    EXPECT_FALSE(fs::exists(Load(1)));
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
