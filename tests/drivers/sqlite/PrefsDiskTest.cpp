// The SQLite preference store in child processes: killed while it writes, on a disk that
// fills up, and under real file permissions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <random>

#include "drivers/sqlite/SqlitePrefStore.h"
#include "fixtures/PrefsFixture.h"
#include "platform/Prefs.h"

using namespace rf;
using namespace prefs_test;

namespace {

constexpr int kSkip = 77;  // a child's exit code: what the test needs is not available here

// Runs body in a child process and returns its exit code: 0 when its checks passed.
int InChild(const std::function<void()>& body) {
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int failuresBefore = result->total_part_count();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            body();
            code = result->total_part_count() > failuresBefore ? 1 : 0;
        } catch (const std::exception& e) {
            std::printf("the child threw: %s\n", e.what());
        }
        std::fflush(stdout);
        _exit(code);  // never back into the test runner
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#define EXPECT_CHILD_PASSES(body)                                 \
    do {                                                          \
        int code_ = InChild(body);                                \
        if (code_ == kSkip) GTEST_SKIP() << "not available here"; \
        EXPECT_EQ(code_, 0) << "the child's checks failed";       \
    } while (0)

// Lets permission bits bind this process also when it runs as root.
bool HonourPermissions() {
    if (geteuid() != 0) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

void SaveStart(const std::string& path, int level) {
    auto s = Prefs::CreateSqliteStore(path);
    s->SetInt("curr_level", level);
    s->SetInt("scores", 0);
    s->SetString("first_start_day", "Monday, 13 May 2024");
}

long ErrorsLogged(const PrefsFixture& fx) {
    return std::count_if(fx.logged.begin(), fx.logged.end(),
                         [](auto& l) { return l.first == Level::Error; });
}

}  // namespace

// The child writes three related values per commit and reports each commit on a pipe, until
// it is killed at a random moment: while it opens or creates the file, or while it writes.
TEST(PrefsKillTest, AThousandKillsWhileWritingLoseNoCommitAndEveryRestartIsClean) {
    PrefsFixture fx;
    std::mt19937 rng(20240514);
    std::uniform_int_distribution<int> openingUs(0, 2500), writingUs(0, 1000), oneIn(0, 7);
    const int kKills = 1000;
    int killedWriting = 0, killedOpening = 0, last = 0;
    for (int round = 0; round < kKills; ++round) {
        bool fresh =
            round % 25 == 0;  // now and then from an empty folder: kills while the file is made
        if (fresh) {
            for (auto& e : fs::directory_iterator(fx.dir)) fs::remove(e.path());
            last = 0;
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto s = Prefs::CreateSqliteStore(fx.db());
            for (int v = s->GetInt("curr_level", 0) + 1;; ++v) {
                s->SetInt("curr_level", v);
                s->SetInt("scores", v * 7 % 1000);
                s->SetString("first_start_day", "day " + std::to_string(v));
                s->Flush();
                if (write(fds[1], &v, sizeof v) != sizeof v) _exit(2);
            }
        }
        close(fds[1]);
        // Those rounds and one in eight of the others kill at any moment from the start; the
        // rest wait for the first commit (or five seconds, should the child hang), then kill
        // while it writes.
        int reported = -1, v = 0;
        if (fresh || oneIn(rng) == 0) {
            usleep(static_cast<useconds_t>(openingUs(rng)));
        } else {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 5000) == 1 && read(fds[0], &v, sizeof v) == sizeof v) reported = v;
            usleep(static_cast<useconds_t>(writingUs(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        while (read(fds[0], &v, sizeof v) == sizeof v) reported = v;
        close(fds[0]);
        (reported >= 0 ? killedWriting : killedOpening)++;

        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(RawDb(fx.db()).Text("PRAGMA integrity_check"), "ok");
        fx.logged.clear();
        auto s = Prefs::CreateSqliteStore(fx.db());
        EXPECT_TRUE(fx.logged.empty()) << fx.logged.front().second;
        int got = s->GetInt("curr_level", 0);
        // Every reported commit is there, and at most the one in flight beyond it.
        int committed = std::max(last, reported);
        EXPECT_GE(got, committed);
        EXPECT_LE(got, committed + 1);
        if (got > 0) {  // and the three values of a commit stay together
            EXPECT_EQ(s->GetInt("scores", -1), got * 7 % 1000);
            EXPECT_EQ(s->GetString("first_start_day"), "day " + std::to_string(got));
        }
        last = got;
        if (HasFailure()) break;
    }
    EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
    EXPECT_GT(killedWriting, kKills / 2) << "most kills land while it writes";
    EXPECT_GT(killedOpening, 0) << "some while it opens";
    RecordProperty("killed_writing", killedWriting);
    RecordProperty("killed_opening", killedOpening);
    std::printf("%d kills: %d while writing, %d while opening; integrity ok, no commit lost\n",
                kKills, killedWriting, killedOpening);
}

// RLIMIT_FSIZE stands in for a full disk: no file may grow, as on a disk with no free block.
TEST(PrefsDiskTest, ADiskThatTakesNoMoreBytesLosesNothing) {
    PrefsFixture fx;
    SaveStart(fx.db(), 5);
    auto limit = [](rlim_t bytes) {
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    };
    // While it plays: the store is open, then the disk fills.
    EXPECT_CHILD_PASSES([&] {
        signal(SIGXFSZ, SIG_IGN);
        auto s = Prefs::CreateSqliteStore(fx.db());
        PlayLevels(*s, 1);
        limit(0);
        PlayLevels(*s, 4);
        EXPECT_EQ(s->GetInt("curr_level"), 10) << "the level advances";
        EXPECT_EQ(s->GetInt("scores"), 200) << "the score counts";
        EXPECT_EQ(ErrorsLogged(fx), 1) << "said once";
        limit(RLIM_INFINITY);
        PlayLevels(*s, 1);
    });
    EXPECT_EQ(Prefs::CreateSqliteStore(fx.db())->GetInt("curr_level"), 11);

    // At start: no room even for SQLite's shared memory. Nothing is moved aside.
    std::string before = ReadAll(fx.db());
    EXPECT_CHILD_PASSES([&] {
        signal(SIGXFSZ, SIG_IGN);
        limit(0);
        auto s = Prefs::CreateSqliteStore(fx.db());
        EXPECT_EQ(s->GetInt("curr_level"), 11) << "what was saved is read";
        EXPECT_EQ(s->GetInt("scores"), 240);
        PlayLevels(*s, 2);
        EXPECT_EQ(s->GetInt("curr_level"), 13);
        EXPECT_EQ(ErrorsLogged(fx), 1) << "said once";
        EXPECT_TRUE(fx.LoggedAt(Level::Error, "cannot open " + fx.db()));
        EXPECT_TRUE(ReadAll(fx.db()) == before) << "the file is left as it is";
        limit(RLIM_INFINITY);
        s->Flush();
        s->SetInt("scores", 1);
        s->Flush();
    });
    EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
    auto s = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(s->GetInt("curr_level"), 13);
    EXPECT_EQ(s->GetString("first_start_day"), "Monday, 13 May 2024");
}

// A real full disk: a small tmpfs, mounted in the child's own mount namespace. Needs root
// or unprivileged user namespaces; skipped where neither is there.
TEST(PrefsDiskTest, AFullTmpfsLosesNothing) {
    PrefsFixture fx;
    fs::path mount = fx.dir / "disk";
    fs::create_directory(mount);
    EXPECT_CHILD_PASSES([&] {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(kSkip);
            auto put = [](const char* file, const std::string& text) {
                int fd = open(file, O_WRONLY);
                bool ok = fd >= 0 &&
                          write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                if (fd >= 0) close(fd);
                return ok;
            };
            put("/proc/self/setgroups", "deny");
            if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                _exit(kSkip);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("ringfall-test", mount.c_str(), "tmpfs", 0, "size=512k") != 0)
            _exit(kSkip);
        std::string db = (mount / "prefs.db").string();
        std::string filler = (mount / "filler").string();
        // Fills the disk, then gives back `room` bytes.
        auto fill = [&](off_t room) {
            int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            std::string block(4096, 'x');
            while (write(fd, block.data(), block.size()) > 0) {
            }
            EXPECT_EQ(errno, ENOSPC);
            off_t size = lseek(fd, 0, SEEK_END);
            EXPECT_EQ(ftruncate(fd, std::max<off_t>(0, size - room)), 0);
            close(fd);
        };
        SaveStart(db, 5);

        // The disk fills while the game plays.
        auto s = Prefs::CreateSqliteStore(db);
        fill(0);
        PlayLevels(*s, 3);
        EXPECT_EQ(s->GetInt("curr_level"), 8);
        EXPECT_EQ(ErrorsLogged(fx), 1) << "said once";
        EXPECT_TRUE(fx.LoggedAt(Level::Error, "full"));
        fs::remove(filler);
        PlayLevels(*s, 1);
        s.reset();

        // The game starts with 16 KB free: too little for SQLite's shared memory.
        fill(16 * 1024);
        fx.logged.clear();
        std::string before = ReadAll(db);
        s = Prefs::CreateSqliteStore(db);
        EXPECT_EQ(s->GetInt("curr_level"), 9) << "what was saved is read";
        PlayLevels(*s, 2);
        EXPECT_EQ(ErrorsLogged(fx), 1) << "said once";
        EXPECT_TRUE(ReadAll(db) == before) << "the file is left as it is";
        fs::remove(filler);
        s->SetInt("scores", 7);
        s->Flush();
        s.reset();
        EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
        s = Prefs::CreateSqliteStore(db);
        EXPECT_EQ(s->GetInt("curr_level"), 11);
        EXPECT_EQ(s->GetInt("scores"), 7);
    });
}

// Real permission bits, at start and while the game plays.
TEST(PrefsDiskTest, AReadOnlyOrUnreadableFileOrFolderLosesNothing) {
    struct Case {
        const char* what;
        bool folder;  // the mode is the folder's, else the file's
        fs::perms mode;
        bool readable;  // the saved values can be read meanwhile
    } cases[] = {
        {"unreadable file", false, fs::perms::none, false},
        {"read-only file", false, fs::perms::owner_read | fs::perms::group_read, true},
        {"read-only folder", true, fs::perms::owner_read | fs::perms::owner_exec, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsFixture fx;
        SaveStart(fx.db(), 7);
        std::string before = ReadAll(fx.db());
        fs::path target = c.folder ? fx.dir : fs::path(fx.db());
        fs::perms normal = fs::status(target).permissions();
        EXPECT_CHILD_PASSES([&] {
            if (!HonourPermissions()) _exit(kSkip);
            fs::permissions(target, c.mode);
            auto s = Prefs::CreateSqliteStore(fx.db());
            EXPECT_EQ(s->GetInt("curr_level", 1), c.readable ? 7 : 1);
            PlayLevels(*s, 2);
            EXPECT_EQ(s->GetInt("curr_level"), c.readable ? 9 : 3);
            EXPECT_EQ(ErrorsLogged(fx), 1) << "said once";
            fs::permissions(target, normal);
            EXPECT_TRUE(ReadAll(fx.db()) == before) << "the file is left as it is";
            // What the file holds wins over a session that had to start from the defaults.
            PlayLevels(*s, 1);
            EXPECT_EQ(s->GetInt("curr_level"), c.readable ? 10 : 7);
        });
        auto s = Prefs::CreateSqliteStore(fx.db());
        EXPECT_EQ(s->GetInt("curr_level"), c.readable ? 10 : 7);
        EXPECT_EQ(s->GetInt("scores"), c.readable ? 120 : 40);
    }

    // Made read-only while the game plays: the open file still takes the writes, and the
    // next launch in the read-only folder reads them.
    PrefsFixture fx;
    SaveStart(fx.db(), 7);
    EXPECT_CHILD_PASSES([&] {
        if (!HonourPermissions()) _exit(kSkip);
        auto s = Prefs::CreateSqliteStore(fx.db());
        PlayLevels(*s, 1);
        fs::permissions(fx.db(), fs::perms::owner_read);
        fs::permissions(fx.dir, fs::perms::owner_read | fs::perms::owner_exec);
        PlayLevels(*s, 1);
        s.reset();
        s = Prefs::CreateSqliteStore(fx.db());
        EXPECT_EQ(s->GetInt("curr_level"), 9);
        EXPECT_EQ(s->GetInt("scores"), 80);
        PlayLevels(*s, 1);
        EXPECT_EQ(s->GetInt("curr_level"), 10);
        fs::permissions(fx.dir, fs::perms::owner_all);
        fs::permissions(fx.db(), fs::perms::owner_read | fs::perms::owner_write);
        s->SetInt("scores", 120);
        s->Flush();
    });
    auto s = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(s->GetInt("curr_level"), 10);
    EXPECT_EQ(s->GetInt("scores"), 120);
}
