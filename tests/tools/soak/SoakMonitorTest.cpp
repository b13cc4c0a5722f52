// What the soak counts in a scene, and the soak tool run end to end on a couple of levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/GameFixture.h"
#include "soak/SoakMonitor.h"

using namespace rf;
using rf::test::GameScene;

TEST(SoakFigures, CountFlungSegmentsPiecesAndPuffs) {
    GameScene g;
    // Figures taken before anything happens serve as the baseline for the object count below.
    soak::SoakFigures before = soak::CountScene(g.scene);
    EXPECT_EQ(before.debris, 0);
    EXPECT_EQ(before.puffs, 0);
    EXPECT_EQ(before.soundCopies, 0);
    EXPECT_GT(before.residentKiB, 0);

    g.mover->PresseMove(true);
    g.EnterTrigger(0);  // four segments fly
    g.pc->PlayParticles();
    g.pc->PlayParticles();
    soak::SoakFigures after = soak::CountScene(g.scene);
    EXPECT_EQ(after.debris, 4);
    EXPECT_EQ(after.puffs, 2);
    // Flung segments are existing objects under a new parent, so they add nothing to the count.
    // Sound copies started at 0 and are new objects: with one copy the count would rise by 2 + 1.
    EXPECT_EQ(after.objects, before.objects + 2 + after.soundCopies)
        << "the segments moved, two puffs came";

    g.pc->Death();  // three pieces, two more puffs
    soak::SoakFigures dead = soak::CountScene(g.scene);
    // Debris and puffs already in the scene still count, so the totals are 4 + 3 pieces and 2 + 2
    // puffs.
    EXPECT_EQ(dead.debris, 4 + 3);
    EXPECT_EQ(dead.puffs, 4);
}

TEST(SoakTool, PlaysLevelsAndReportsThemSound) {
    namespace fs = std::filesystem;
    fs::path tool = fs::path(RINGFALL_BIN_DIR) / "ringfall_soak";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    fs::path report = fs::temp_directory_path() /
                      ("ringfall_soak_test_report_" + std::to_string(::getpid()) + ".txt");
    // The tool runs as its own process with its output thrown away; the exit code and the report
    // file are what the test judges. The process id in the report's name keeps parallel test runs
    // apart.
    std::string cmd =
        tool.string() + " --levels 2 --seed 4 --report " + report.string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    // "won 2" answers --levels 2, so the two have to change together.
    for (const char* want : {"won 2", "trace faults 0", "scene objects", "resident KiB", "PASS"})
        EXPECT_NE(text.str().find(want), std::string::npos) << want << " in\n" << text.str();
    fs::remove(report);
    // A run of no levels has to end with a failing exit code rather than count as a pass.
    EXPECT_NE(std::system((tool.string() + " --levels 0 > /dev/null 2>&1").c_str()), 0);
}

// A run that breaks a rule (the content's smash sound renamed, so smashes come without their
// "brick") fails, and leaves its replay beside the report, which plays the run again.
TEST(SoakTool, AFailingRunLeavesItsReplay) {
    namespace fs = std::filesystem;
    fs::path bin = RINGFALL_BIN_DIR;
    std::string tmpl = (fs::temp_directory_path() / "ringfall-soak-replay-XXXXXX").string();
    // mkdtemp writes the folder's real name over the six X's, so it needs the string's own
    // writable buffer.
    fs::path dir = mkdtemp(tmpl.data());
    // The sound list is edited in a private copy, which leaves the built content as it was for
    // other tests.
    fs::copy(bin / "content", dir / "content", fs::copy_options::recursive);
    std::string sound;
    {
        // The inner block closes the reading stream before the same file is written again.
        std::ifstream in(dir / "content" / "sound.json");
        sound.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = sound.find("\"name\": \"brick\"");
    ASSERT_NE(at, std::string::npos);
    // The 15 characters replaced are the whole of "name": "brick" with its quotes and space, so
    // the JSON around it stays intact.
    sound.replace(at, 15, "\"name\": \"brack\"");
    std::ofstream(dir / "content" / "sound.json") << sound;

    std::string content = " --content " + (dir / "content").string();
    std::string cmd = (bin / "ringfall_soak").string() + " --levels 1 --seed 2 --report " +
                      (dir / "soak.txt").string() + content + " > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0) << "the rules were broken";
    // The replay takes the report's name with another extension: soak.txt gives soak.rfr.
    ASSERT_TRUE(fs::exists(dir / "soak.rfr"));
    // The replay is given the same altered content as the recorded run. It exits with 0 although
    // the soak failed, since the run itself can be played; what failed was the check of its rules.
    cmd = (bin / "ringfall").string() + " --headless --replay " + (dir / "soak.rfr").string() +
          content + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "the replay plays the failing run as it was";
    fs::remove_all(dir);
}
