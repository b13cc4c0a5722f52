// Runs leave nothing behind: two runs of the real game one after the other in this process,
// with different seeds, flags and data folders, each write the trace a fresh process writes
// for the same flags, byte for byte. What a run keeps anywhere but in its own objects (a
// random stream going on, a data centre made for the last run's store, a mute switch or a
// quality level left over) shows here as a difference.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Flags.h"
#include "app/Runner.h"
#include "bot/Autoplay.h"
#include "bundles/AssetBundleManager.h"
#include "core/TextOut.h"
#include "core/Trace.h"
#include "flow/GameController.h"
#include "flow/TimerCall.h"
#include "presentation/AudioController.h"
#include "presentation/BGColorController.h"
#include "state/GlobalDataCenter.h"
#include "tower/EnemyModleController.h"
#include "tower/EnemySkinController.h"
#include "ui/UIController.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = RINGFALL_BIN_DIR;
const std::string kScript = std::string(RINGFALL_TEST_DIR) + "/app/data/two-runs.script";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ringfall program's exit status for args, run as a process of its own.
int RunProgram(const std::vector<std::string>& args) {
    std::string cmd = kBin + "/ringfall";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first line where a and b differ, with its number, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ga = static_cast<bool>(std::getline(ia, la)),
             gb = static_cast<bool>(std::getline(ib, lb));
        if (!ga && !gb) return "none";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ":\n  in this process: " + (ga ? la : "(end)") +
                   "\n  fresh process:   " + (gb ? lb : "(end)");
    }
}

struct RunFlags {
    std::string name;
    std::vector<std::string> flags;  // without --data-dir and --trace
};

}  // namespace

TEST(TwoRunsTest, EachRunInOneProcessWritesTheTraceOfAFreshProcess) {
    std::string tmpl = (fs::temp_directory_path() / "ringfall-two-runs-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    const RunFlags runs[] = {
        {"bot",
         {"--headless", "--autoplay", "--levels", "3", "--seed", "3", "--frames", "900",
          "--content", kBin + "/content"}},
        {"script",
         {"--headless", "--script", kScript, "--seed", "11", "--screen", "720x1600", "--fps", "30",
          "--seconds", "8", "--content", kBin + "/content"}},
    };
    std::vector<std::string> here;
    for (const RunFlags& run : runs) {
        std::vector<std::string> args = run.flags;
        args.insert(args.end(), {"--data-dir", (dir / (run.name + "-data")).string(), "--trace",
                                 (dir / (run.name + ".jsonl")).string()});
        rf::app::ParseResult parsed = rf::app::ParseFlags(args);
        ASSERT_EQ(parsed.error, "") << run.name;
        rf::StringOut err;
        ASSERT_EQ(rf::app::Run(parsed.options, err, &rf::bot::StartAutoplay), 0)
            << run.name << ": " << err.str();
        here.push_back(ReadAll(dir / (run.name + ".jsonl")));
    }
    for (size_t i = 0; i < std::size(runs); ++i) {
        const RunFlags& run = runs[i];
        SCOPED_TRACE(run.name);
        // The same data folder, empty again, so that only the process differs.
        fs::remove_all(dir / (run.name + "-data"));
        std::vector<std::string> args = run.flags;
        args.insert(args.end(), {"--data-dir", (dir / (run.name + "-data")).string(), "--trace",
                                 (dir / (run.name + "-fresh.jsonl")).string()});
        ASSERT_EQ(RunProgram(args), 0);
        std::string fresh = ReadAll(dir / (run.name + "-fresh.jsonl"));
        EXPECT_GT(fresh.size(), 1000u);
        EXPECT_TRUE(here[i] == fresh) << "first difference at " << FirstDifference(here[i], fresh);
    }
    fs::remove_all(dir);
}

TEST(TwoRunsTest, NothingOfAFinishedRunStaysReachableThroughTheClassWideSingletons) {
    std::string tmpl = (fs::temp_directory_path() / "ringfall-singletons-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    // The script turns the sound off (the sound bank's class-wide switch) before it ends.
    rf::app::ParseResult parsed = rf::app::ParseFlags(
        {"--headless", "--script", kScript, "--seed", "5", "--seconds", "3", "--content",
         kBin + "/content", "--data-dir", (dir / "data").string()});
    ASSERT_EQ(parsed.error, "");
    rf::StringOut err;
    ASSERT_EQ(rf::app::Run(parsed.options, err, &rf::bot::StartAutoplay), 0) << err.str();
    fs::remove_all(dir);

    EXPECT_EQ(rf::GameController::Instance(), nullptr);
    EXPECT_EQ(rf::UIController::Instance(), nullptr);
    EXPECT_EQ(rf::EnemyModleController::Instance(), nullptr);
    EXPECT_EQ(rf::EnemySkinController::Instance(), nullptr);
    EXPECT_EQ(rf::BGColorController::Instance(), nullptr);
    EXPECT_EQ(rf::AudioController::Instance(), nullptr);
    EXPECT_EQ(rf::TimerCall::Instance(), nullptr);
    EXPECT_EQ(rf::AssetBundleManager::Instance(), nullptr);
    EXPECT_FALSE(rf::AudioController::IsMuted()) << "the next run starts with sound";
    EXPECT_THROW(rf::GlobalDataCenter::Instance(), std::logic_error) << "closed with its run";
    EXPECT_FALSE(rf::Trace::On());
}
