/*
 * Exercises the finding, reading and writing of text files against real files, links, pipes and
 * folders in a temporary folder made anew for each test. LoadText looks names up in a content
 * folder set on the Services object, the data folder comes from the environment or is set by hand,
 * and the read and write functions take plain paths. Failures are checked where each function
 * reports them: an empty optional or false with a reason, a thrown FileError, or a line in the
 * log. The pipes have no other end, so a blocking open would hang a test rather than fail it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Log.h"
#include "platform/Resources.h"
#include "platform/Services.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

struct ResourcesTest : ::testing::Test {
    Services run;
    fs::path dir;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ringfall-res-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes with a plain stream and not with WriteTextFile, so the set-up does not rest on the
    // code under test. The stream is a temporary, closed at the end of the statement, so the text
    // is in the file when Put returns.
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

// Sets an environment variable for the life of the object (nullptr unsets it).
struct Env {
    std::string name;
    std::optional<std::string> old;
    Env(const char* n, const char* value) : name(n) {
        // Copied at once, because the pointer from getenv may no longer hold the old text after
        // setenv.
        if (const char* v = std::getenv(n)) old = v;
        value ? setenv(n, value, 1) : unsetenv(n);
    }
    ~Env() { old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str()); }
};

}  // namespace

TEST_F(ResourcesTest, LoadTextPrefersJsonThenText) {
    Resources::SetContentDir(run, dir.string());
    Put("levels.json", "[1]");
    Put("levels.txt", "one");
    Put("notes.txt", "two");
    EXPECT_EQ(Resources::LoadText(run, "levels"), "[1]");
    EXPECT_EQ(Resources::LoadText(run, "notes"), "two");
    EXPECT_EQ(Resources::LoadText(run, "missing"), std::nullopt);
    EXPECT_EQ(Resources::LoadText(run, ""), std::nullopt);
    fs::create_directory(dir / "folder.json");
    EXPECT_EQ(Resources::LoadText(run, "folder"), std::nullopt) << "a folder is not a resource";
}

// A relative XDG_DATA_HOME counts as unset: relative/data with HOME /home/u gives
// /home/u/.local/share/ringfall, not a folder that depends on where the game was started. A folder
// given by hand wins over both variables and is used as it stands, without ringfall added.
TEST_F(ResourcesTest, DataDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/ringfall"},
        {nullptr, "/home/u", "/home/u/.local/share/ringfall"},
        {"", "/home/u", "/home/u/.local/share/ringfall"},
        {"relative/data", "/home/u", "/home/u/.local/share/ringfall"},
    };
    for (const Case& c : cases) {
        Env xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        Resources::SetDataDir(run, "");
        EXPECT_EQ(Resources::DataDir(run), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    Resources::SetDataDir(run, "/given");
    EXPECT_EQ(Resources::DataDir(run), "/given");
}

TEST_F(ResourcesTest, WriteTextFileCreatesFoldersAndReplacesWhole) {
    std::string path = (dir / "a" / "b" / "levels.json").string();
    ASSERT_TRUE(Resources::WriteTextFile(path, "first, longer text"));
    // Shorter than the first text, so a tail left of it would show. The length 7 is given because
    // the text has a zero byte in it; without the length the string would end at "se".
    ASSERT_TRUE(Resources::WriteTextFile(path, std::string("se\0cond", 7)));
    EXPECT_EQ(Resources::ReadTextFile(path), std::string("se\0cond", 7));
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    Put("plain", "x");
    EXPECT_FALSE(Resources::WriteTextFile((dir / "plain" / "f.txt").string(), "y"))
        << "a file stands in the way";
    EXPECT_EQ(Resources::ReadTextFile((dir / "plain").string()), "x");
    EXPECT_EQ(Resources::ReadTextFile((dir / "nothing").string()), std::nullopt);
    EXPECT_EQ(Resources::ReadTextFile(dir.string()), std::nullopt);
}

// What others may have planted in the data folder: a link or a pipe where the old code made
// its temporary file, or in place of the file itself. The write never goes through a link,
// never waits on a pipe, and what the link points at (the saved progress) stays as it was.
TEST_F(ResourcesTest, WriteTextFileNeverWritesThroughALinkNorIntoAPipe) {
    Put("prefs.db", "saved progress");
    const std::string store = (dir / "prefs.db").string();
    struct Case {
        const char* label;
        std::function<void(const fs::path& target)> plant;
        std::string refusal;  // the end of *why; empty when the write succeeds
    } cases[] = {
        {"a link at the old temporary name",
         [&](const fs::path& t) { fs::create_symlink(store, t.string() + ".tmp"); }, ""},
        {"a pipe at the old temporary name",
         [&](const fs::path& t) { ASSERT_EQ(::mkfifo((t.string() + ".tmp").c_str(), 0600), 0); },
         ""},
        {"a link in place of the file", [&](const fs::path& t) { fs::create_symlink(store, t); },
         "not a regular file (a symbolic link)"},
        {"a dangling link in place of the file",
         [&](const fs::path& t) { fs::create_symlink(dir / "nowhere", t); },
         "not a regular file (a symbolic link)"},
        {"a pipe in place of the file",
         [&](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); },
         "not a regular file (a named pipe)"},
        {"a folder in place of the file", [&](const fs::path& t) { fs::create_directory(t); },
         "not a regular file (a folder)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A name of its own for each case, as what the earlier cases planted stays in the folder.
        fs::path target = dir / ("quality" + std::to_string(n++) + ".txt");
        c.plant(target);
        std::string why;
        // A write that followed the dangling link would create the file it names, so the refusal
        // has to come from looking at the link itself and not at its target, which does not exist.
        bool wrote = Resources::WriteTextFile(target.string(), "2\n", &why);
        EXPECT_EQ(wrote, c.refusal.empty()) << why;
        if (wrote) {
            EXPECT_EQ(Resources::ReadTextFile(target.string()), "2\n");
        } else {
            EXPECT_EQ(why, target.string() + ": " + c.refusal);
        }
        EXPECT_EQ(Resources::ReadTextFile(store), "saved progress");
        // The planted names end in .tmp without a dash and so do not match; the search is for a
        // temporary file left by the write itself.
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                << "left behind: " << e.path();
    }
}

TEST_F(ResourcesTest, ReadTextFileSaysWhyUnlessTheFileIsMerelyAbsent) {
    Put("big", std::string(Resources::kMaxTextFileBytes + 1, ' '));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A missing file must clear an old reason, so that no reason after a failed read means absent
    // and nothing worse.
    std::string why = "stale";
    EXPECT_EQ(Resources::ReadTextFile((dir / "missing").string(), &why), std::nullopt);
    EXPECT_EQ(why, "");
    EXPECT_EQ(Resources::ReadTextFile((dir / "big").string(), &why), std::nullopt);
    EXPECT_EQ(why, (dir / "big").string() + ": larger than the limit of 4 MiB");
    EXPECT_EQ(Resources::ReadTextFile((dir / "pipe").string(), &why), std::nullopt);
    EXPECT_EQ(why, (dir / "pipe").string() + ": not a regular file");
}

TEST_F(ResourcesTest, ReadFileTakesRegularFilesUnderTheLimitOnly) {
    Put("small", "12345");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The limit is inclusive: five bytes are read under a limit of 5 and refused under 4.
    EXPECT_EQ(Resources::ReadFile((dir / "small").string(), 5), "12345");
    // The paths are matched by the end of the message, since the temporary folder differs in each
    // run. In the last case the escape byte in the name must come back spelled out as \x1b, so it
    // reaches a terminal or a log as plain characters.
    struct Case {
        std::string path;
        size_t limit;
        std::string message;
    } cases[] = {
        {(dir / "small").string(), 4, "small: larger than the limit of 4 bytes"},
        {(dir / "missing").string(), 100, "missing: no such file"},
        {(dir / "folder").string(), 100, "folder: not a regular file"},
        {(dir / "pipe").string(), 100, "pipe: not a regular file"},  // and the open does not wait
        {"/dev/zero", 100, "/dev/zero: not a regular file"},
        {(dir / "bad\x1b[2Jname").string(), 100, "bad\\x1b[2Jname: no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Resources::ReadFile(c.path, c.limit);
            ADD_FAILURE() << "read";
        } catch (const Resources::FileError& e) {
            std::string msg = e.what();
            // True when the message ends with the expected text, whatever folder stands before it:
            // a 39 byte ending of a 100 byte message begins at 61, and 100 - 61 is 39.
            EXPECT_EQ(msg.size() - msg.rfind(c.message), c.message.size()) << msg;
        }
    }
    EXPECT_EQ(Resources::ReadTextFile((dir / "pipe").string()), std::nullopt);
    // 4 << 20 is 4194304 bytes, a whole number of MiB; 1536 is not and stays in bytes.
    EXPECT_EQ(Resources::SizeText(size_t{4} << 20), "4 MiB");
    EXPECT_EQ(Resources::SizeText(1536), "1536 bytes");
}

TEST_F(ResourcesTest, AResourceThatCannotBeReadIsLoggedNotRead) {
    Resources::SetContentDir(run, dir.string());
    std::vector<std::string> errors;
    int sub = Log::Subscribe([&](Log::Level l, const std::string& m) {
        if (l == Log::Level::Error) errors.push_back(m);
    });
    Put("big.json", std::string(Resources::kMaxTextFileBytes + 1, ' '));
    // A refused json file ends the search: falling back to this one would hide the error behind
    // other content.
    Put("big.txt", "not read in place of the json file");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    EXPECT_EQ(Resources::LoadText(run, "big"), std::nullopt);
    EXPECT_EQ(Resources::LoadText(run, "pipe"), std::nullopt);
    Log::Unsubscribe(sub);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("resource \"big\": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("big.json: larger than the limit of 4 MiB"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("pipe.json: not a regular file"), std::string::npos) << errors[1];
}
