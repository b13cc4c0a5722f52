// The ghosts' file: what it holds read back, its bound, the damaged lines of a file logged
// while the good ones are kept and the bytes set aside before it is written again, and the
// best run kept per level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fixtures/Scratch.h"
#include "platform/Services.h"
#include "state/Ghosts.h"

using namespace rf;
using rf::test::LogLines;
using rf::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Makes a run of n heights that drop by 0.2 a step, with every seventh raised by 0.35. The raise
// makes the path climb at times, as from -1.2 at step 6 to -1.05 at step 7, so the format meets
// changes of both signs.
GhostRun Falling(int level, size_t n, float from = 0) {
    GhostRun r{level, {}};
    for (size_t i = 0; i < n; ++i)
        r.heights.push_back(from - 0.2f * static_cast<float>(i) + (i % 7 == 0 ? 0.35f : 0));
    return r;
}

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& p, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next one sees the whole file. Earlier contents are replaced.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(GhostsFile, ReadsBackWhatItWroteToTheMillimetre) {
    std::vector<GhostRun> runs = {Falling(3, 400, 12.5f), Falling(1, 1), Falling(1000000, 9000)};
    // A single height at the far end of the scale. Floats of this size are 0.0625 apart, so the
    // value held is really -1000000.
    runs[1].heights = {-999999.999f};
    std::string text = Ghosts::Format(runs, false);
    std::vector<GhostRun> back;
    // Starts as the opposite of what was written, so the check below passes only if Parse sets it.
    bool shown = true;
    std::vector<std::string> problems;
    ASSERT_TRUE(Ghosts::Parse(text, back, shown, problems)) << problems.front();
    EXPECT_FALSE(shown);
    ASSERT_EQ(back.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(back[i].level, runs[i].level);
        ASSERT_EQ(back[i].heights.size(), runs[i].heights.size());
        // The tolerance is a little over half a millimetre plus a share for float precision: about
        // 0.0006 for a height of 12.5, but about 0.1 for the one near a million.
        for (size_t k = 0; k < runs[i].heights.size(); ++k)
            ASSERT_NEAR(back[i].heights[k], runs[i].heights[k],
                        0.0006f + 1e-7f * std::abs(runs[i].heights[k]));
    }
    // Rounding happens once. Heights that have been through the file must format to the same bytes
    // again, or a file would drift each time it was loaded and saved.
    EXPECT_EQ(Ghosts::Format(back, false), text) << "one spelling";
    EXPECT_LT(Ghosts::Format({Falling(1, 1800)}, true).size(), 5000u) << "a minute in a few KB";
}

TEST(GhostsFile, StaysWithinItsSizeByDroppingTheRunsKeptFirst) {
    std::vector<GhostRun> runs;
    for (int level = 1; level <= 20; ++level) runs.push_back(Falling(level, 3000));
    std::string text = Ghosts::Format(runs, true, 40000);
    EXPECT_LE(text.size(), 40000u);
    std::vector<GhostRun> back;
    bool shown = false;
    std::vector<std::string> problems;
    ASSERT_TRUE(Ghosts::Parse(text, back, shown, problems));
    // Some runs must be left and some must be gone, otherwise the checks on which ones stay would
    // prove nothing.
    ASSERT_FALSE(back.empty());
    ASSERT_LT(back.size(), runs.size());
    EXPECT_EQ(back.back().level, 20) << "the newest stays";
    // The levels kept are an unbroken tail of the list: with 5 runs left they are 16 to 20, so the
    // front one is 20 - 5 + 1 = 16.
    EXPECT_EQ(back.front().level, 20 - static_cast<int>(back.size()) + 1);
}

TEST(GhostsFile, KeepsEveryGoodLineAndNamesEachBadOne) {
    std::string good = Ghosts::Format({Falling(2, 50), Falling(5, 60)}, false);
    // Cuts out the whole line of level 2 with its line end, for use as a duplicate and as the base
    // of the altered line.
    std::string line2 = good.substr(good.find("ghost 2"));
    line2 = line2.substr(0, line2.find('\n') + 1);
    std::string altered = line2;
    size_t letter = line2.size() / 2;  // within the heights
    // Swaps in a letter that is sure to differ from the one there, so the line keeps its length
    // and fields and fails on its check alone.
    altered[letter] = altered[letter] == 'A' ? 'B' : 'A';
    // A file's text, how many runs must survive it and a part of the one problem it must report. A
    // bad line costs only itself, while a wrong first line or an empty file leaves nothing.
    struct Case {
        std::string text;
        size_t kept;
        const char* problem;
    } cases[] = {
        {good + "ghost 7 1 AA\n", 2, "4 fields"},
        {good + line2, 2, "second ghost of level 2"},
        {good.substr(0, good.find("ghost 2")) + altered + good.substr(good.find("ghost 5")), 1,
         "check does not match"},
        {good + "ghost 0 1 AA 00000000\n", 2, "level is not a number"},
        {good + "ghost 9 99999 AA 00000000\n", 2, "count of heights"},
        {good + "what\n", 2, "neither"},
        {good + "ghost 5", 2, "cut short"},
        {"ringfall ghosts 2\n" + good.substr(good.find('\n') + 1), 0, "not a ghosts file"},
        {"", 0, "empty"},
    };
    for (const Case& c : cases) {
        std::vector<GhostRun> back;
        bool shown = true;
        std::vector<std::string> problems;
        EXPECT_FALSE(Ghosts::Parse(c.text, back, shown, problems)) << c.problem;
        EXPECT_EQ(back.size(), c.kept) << c.problem;
        // Fatal on a mismatch, because the lines below index the first problem.
        ASSERT_EQ(problems.size(), 1u) << c.problem;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with "line ".
        EXPECT_EQ(problems[0].rfind("line ", 0), 0u) << problems[0];
    }
}

TEST(Ghosts, KeepTheFastestWinOfEachLevelInTheFile) {
    TempDir dir;
    fs::path file = dir.path / Ghosts::kFileName;
    Services run;
    Ghosts::Use(run, file.string());
    EXPECT_TRUE(Ghosts::inUse(run));
    EXPECT_TRUE(Ghosts::shown(run));
    EXPECT_EQ(Ghosts::Best(run, 4), nullptr);
    EXPECT_TRUE(Ghosts::Offer(run, Falling(4, 300)));
    // Fewer heights mean a faster win. Against the 300 held, 301 is slower and another 300 only
    // ties, so both are refused, and 250 replaces it.
    EXPECT_FALSE(Ghosts::Offer(run, Falling(4, 301))) << "slower";
    EXPECT_FALSE(Ghosts::Offer(run, Falling(4, 300))) << "as fast";
    EXPECT_TRUE(Ghosts::Offer(run, Falling(4, 250)));
    EXPECT_FALSE(Ghosts::Offer(run, GhostRun{5, {}}));
    EXPECT_FALSE(Ghosts::Offer(run, Falling(5, Ghosts::kMaxHeights + 1)));
    Ghosts::SetShown(run, false);

    // A second Services shares nothing with the first but the file, so what it finds must have
    // been written by the calls above.
    Services later;
    Ghosts::Use(later, file.string());
    ASSERT_NE(Ghosts::Best(later, 4), nullptr);
    EXPECT_EQ(Ghosts::Best(later, 4)->heights.size(), 250u);
    // Neither the empty run nor the one over the limit left anything behind for level 5.
    EXPECT_EQ(Ghosts::Best(later, 5), nullptr);
    EXPECT_FALSE(Ghosts::shown(later));

    Services none;  // a replay's or a headless run's
    // An empty path turns the ghosts off: offers are refused and changing the shown flag writes no
    // file.
    Ghosts::Use(none, "");
    EXPECT_FALSE(Ghosts::inUse(none));
    EXPECT_FALSE(Ghosts::Offer(none, Falling(1, 10)));
    Ghosts::SetShown(none, false);
    EXPECT_EQ(fs::directory_iterator(dir.path)->path(), file) << "nothing else written";
}

TEST(Ghosts, ADamagedFileIsSaidOnceAndItsBytesAreSetAsideBeforeItIsWritten) {
    TempDir dir;
    fs::path file = dir.path / Ghosts::kFileName, aside = dir.path / Ghosts::kDamagedName;
    std::string text = Ghosts::Format({Falling(2, 50), Falling(3, 70)}, true);
    std::string damaged = text;
    // The line starts "ghost 3 70 ", which is 11 characters, so offset 12 is the second character
    // of the heights. Flipping its lowest bit alters the data but not the layout; a count with
    // more digits would need another offset.
    damaged[damaged.find("ghost 3") + 12] ^= 1;
    WriteAll(file, damaged);
    Services run;
    {
        // Captures errors only inside this block, so the count covers the load and nothing later.
        LogLines errors(Log::Level::Error);
        Ghosts::Use(run, file.string());
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find(file.string() + ": line 4: "), std::string::npos)
            << errors.lines[0];
        EXPECT_NE(errors.lines[0].find(Ghosts::kDamagedName), std::string::npos);
    }
    EXPECT_NE(Ghosts::Best(run, 2), nullptr) << "the good line kept";
    EXPECT_EQ(Ghosts::Best(run, 3), nullptr);
    EXPECT_EQ(ReadAll(file), damaged) << "untouched until something is kept";
    EXPECT_FALSE(fs::exists(aside));
    // The first accepted offer is what causes a write, and the damaged bytes must be copied aside
    // before that write replaces them.
    ASSERT_TRUE(Ghosts::Offer(run, Falling(6, 40)));
    EXPECT_EQ(ReadAll(aside), damaged) << "the bytes read, whole";
    Services later;
    Ghosts::Use(later, file.string());
    // The new file holds the run saved from the damaged one as well as the run just offered.
    EXPECT_NE(Ghosts::Best(later, 2), nullptr);
    EXPECT_NE(Ghosts::Best(later, 6), nullptr);

    // An earlier copy set aside stays as it was.
    WriteAll(file, "nonsense\n");
    Services third;
    Ghosts::Use(third, file.string());
    // The offer is still taken and written although a set-aside copy already exists; that copy
    // keeps the bytes of the first damaged file, not these.
    ASSERT_TRUE(Ghosts::Offer(third, Falling(6, 30)));
    EXPECT_EQ(ReadAll(aside), damaged);
}

TEST(Ghosts, AFileThatCannotBeReadIsLeftAsItIsAndNoneAreKept) {
    TempDir dir;
    fs::path file = dir.path / Ghosts::kFileName;
    // A directory under the file's name gives a path that exists but cannot be read as a file,
    // without relying on permissions.
    fs::create_directory(file);
    Services run;
    LogLines errors(Log::Level::Error);
    Ghosts::Use(run, file.string());
    EXPECT_EQ(errors.lines.size(), 1u);
    // Keeping ghosts is switched off for this run, so no later offer can try to write over what
    // could not be read.
    EXPECT_FALSE(Ghosts::inUse(run));
    EXPECT_FALSE(Ghosts::Offer(run, Falling(1, 10)));
    EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
