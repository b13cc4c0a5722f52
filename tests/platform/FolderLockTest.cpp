// One copy of the game a data folder: the lock file's lock, and what stands in its way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/FolderLock.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

struct FolderLockTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ringfall-lock-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    FolderLock::Result Take(const fs::path& d, std::unique_ptr<FolderLock>& out, std::string& why) {
        why.clear();
        return FolderLock::Take(d.string(), out, &why);
    }
};

}  // namespace

// The lock is held while its object lives, by one holder at a time (another open of the
// file, as another process makes, is refused at once and told who holds it), and it goes
// with its holder, also when the holder is killed.
TEST_F(FolderLockTest, OneHolderAtATimeAndNothingStaysBehind) {
    fs::path data = dir / "data" / "ringfall";  // made when missing
    std::unique_ptr<FolderLock> first, second;
    std::string why;
    ASSERT_EQ(Take(data, first, why), FolderLock::Result::Held) << why;
    EXPECT_EQ(Take(data, second, why), FolderLock::Result::InUse);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(why, "the data folder " + data.string() +
                       " is in use by another copy of the game (process " +
                       std::to_string(::getpid()) +
                       "); close it, or give this one another --data-dir");
    first.reset();
    ASSERT_EQ(Take(data, second, why), FolderLock::Result::Held) << why;
    second.reset();

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        std::unique_ptr<FolderLock> held;
        std::string childWhy;
        char ok = FolderLock::Take(data.string(), held, &childWhy) == FolderLock::Result::Held;
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Take(data, first, why), FolderLock::Result::InUse);
    EXPECT_NE(why.find("(process " + std::to_string(child) + ")"), std::string::npos) << why;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(Take(data, first, why), FolderLock::Result::Held) << "the kill dropped it: " << why;
    ::close(ready[0]);
    ::close(ready[1]);
}

// What others plant at the lock file's place is refused, without waiting on a pipe and
// without following a link.
TEST_F(FolderLockTest, ALockFileThatIsNoPlainFileIsRefused) {
    const fs::path lock = dir / FolderLock::kFileName;
    std::ofstream(dir / "target") << "kept";
    struct Case {
        const char* label;
        std::function<void()> plant;
        std::string kind;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "a named pipe"},
        {"a link", [&] { fs::create_symlink(dir / "target", lock); }, "a symbolic link"},
        {"a folder", [&] { fs::create_directory(lock); }, "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(lock);
        c.plant();
        std::unique_ptr<FolderLock> held;
        std::string why;
        EXPECT_EQ(Take(dir, held, why), FolderLock::Result::Unusable);
        EXPECT_EQ(why, lock.string() + ": not a regular file (" + c.kind +
                           "); the game needs a plain lock file there (remove it)");
    }
    std::ifstream in(dir / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}
