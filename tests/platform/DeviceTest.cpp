// Device services: which addresses reach the browser, and the quality level the platform
// keeps across launches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Log.h"
#include "fixtures/RecordingBrowser.h"
#include "fixtures/Scratch.h"
#include "fixtures/TraceCapture.h"
#include "platform/Device.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Services.h"

using namespace rf;
namespace fs = std::filesystem;

using test::TempDir;
using Warnings = test::LogLines;

TEST(DeviceTest, OnlyWebAddressesReachTheBrowser) {
    Services run;
    std::vector<std::string> opened;
    Device::Install(run, std::make_unique<test::RecordingBrowser>(&opened));
    Warnings warnings;
    // The return value and the browser's own log are checked as a pair: a refused address that was
    // still handed on would pass the EXPECT_FALSE lines but show up in opened.
    EXPECT_TRUE(Device::OpenURL(run, "https://www.instagram.com/ringfall.game/"));
    EXPECT_FALSE(Device::OpenURL(run, "javascript:alert(1)"));
    EXPECT_FALSE(Device::OpenURL(run, "file:///etc/passwd"));
    EXPECT_FALSE(Device::OpenURL(run, ""));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.instagram.com/ringfall.game/"}));
    // One warning for each of the three refusals, the empty address included. It is an ASSERT
    // because the next check indexes into the lines.
    ASSERT_EQ(warnings.lines.size(), 3u);
    EXPECT_EQ(warnings.lines[0],
              "not opening \"javascript:alert(1)\": not an http:// or https:// address");
    EXPECT_EQ(Device::model(run), "TestModel");
    EXPECT_EQ(Device::name(run), "test-device");

    // Installing null replaces the recorder, so the model name it supplied goes too and the
    // fallback "unknown" is returned.
    Device::Install(run, nullptr);
    EXPECT_FALSE(Device::OpenURL(run, "https://example.com/")) << "no browser, nothing opens";
    EXPECT_EQ(Device::model(run), "unknown");
}

TEST(DeviceTest, QualityLevelIsClampedTracedAndKeptInThePlatformsFile) {
    Services run;
    TempDir dir;
    std::string file = (dir.path / "quality.txt").string();
    Device::UseQualityFile(run, file);
    EXPECT_EQ(Device::qualityLevel(run), Device::qualityLevelCount() - 1)
        << "never lowered: the best level";
    {
        // The capture covers this block only, so the change to level 1 further down does not
        // count. With three levels, for example, the calls go 2 to 1 (event), 1 to 1 (none) and -5
        // clamped to 0 (event).
        test::TraceCapture trace;
        Device::SetQualityLevel(run, Device::qualityLevel(run) - 1);
        Device::SetQualityLevel(run, Device::qualityLevel(run));  // no change: no event
        Device::SetQualityLevel(run, -5);
        ASSERT_EQ(trace.Of("quality").size(), 2u);
        EXPECT_EQ(trace.Of("quality")[0].at("level"), Device::qualityLevelCount() - 2);
        EXPECT_EQ(trace.Of("quality")[1].at("level"), 0) << "clamped to the lowest";
    }
    // Level 1 is neither the clamped 0 just set nor the 2 a new run starts with, so reading 1 back
    // can only come from this write.
    Device::SetQualityLevel(run, 1);
    Services next;  // another launch
    EXPECT_EQ(Quality::level(next), 2) << "a new run's level until the file is read";
    Device::UseQualityFile(next, file);
    EXPECT_EQ(Device::qualityLevel(next), 1) << "read back on the next launch";

    Warnings warnings;
    // Too high, not a number, below zero and empty. Unlike SetQualityLevel, which clamps -5 to 0,
    // the file reader rejects a level out of range and leaves the current one standing.
    for (const char* bad : {"7\n", "high\n", "-1", ""}) {
        ASSERT_TRUE(Resources::WriteTextFile(file, bad));
        Device::UseQualityFile(next, file);
        EXPECT_EQ(Device::qualityLevel(next), 1) << "kept: " << bad;
    }
    EXPECT_EQ(warnings.lines.size(), 4u);
}

// The quality file where others planted things: a link at the old temporary name pointing at
// the saved progress, a pipe there, a file too large to read, a pipe in the file's place. The
// progress stays whole, nothing waits, and a file that cannot be used is said once.
TEST(DeviceTest, TheQualityFileNeverWritesThroughWhatWasPlantedBesideIt) {
    Services run;
    TempDir dir;
    std::string file = (dir.path / "quality.txt").string();
    std::string store = (dir.path / "prefs.db").string();
    ASSERT_TRUE(Resources::WriteTextFile(store, "saved progress"));
    // A writer that opened this temporary name and followed the link would replace the saved
    // progress with "0\n".
    std::filesystem::create_symlink(store, file + ".tmp");
    Device::UseQualityFile(run, file);
    Device::SetQualityLevel(run, 0);
    EXPECT_EQ(Resources::ReadTextFile(file), "0\n");
    EXPECT_EQ(Resources::ReadTextFile(store), "saved progress");

    std::vector<std::string> notices;
    // The callback holds a reference to the local notices, so it has to be unsubscribed before
    // this test returns.
    int sub = Log::Subscribe([&](Log::Level l, const std::string& m) {
        if (l == Log::Level::Notice) notices.push_back(m);
    });
    ASSERT_TRUE(Resources::WriteTextFile(file, std::string(Resources::kMaxTextFileBytes + 1, '1')));
    // Lowered first, so that the highest level seen below must have been set by UseQualityFile. An
    // unusable file resets the level, whereas a readable one with bad content keeps it.
    Quality::SetLevel(run, 1);
    Device::UseQualityFile(run, file);
    EXPECT_EQ(Device::qualityLevel(run), Device::qualityLevelCount() - 1);
    std::filesystem::remove(file);
    // mkfifo fails on a name that exists, hence the remove before it. A plain blocking open of a
    // pipe with no peer would hang the test here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    Device::UseQualityFile(run, file);
    Device::SetQualityLevel(run, 0);
    Log::Unsubscribe(sub);
    // One notice for the oversized file, one for reading the pipe and one for failing to save
    // level 0 to it.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], "quality level: ignoring " + file +
                              ": larger than the limit of 4 MiB; using the highest level");
    EXPECT_EQ(notices[1], "quality level: ignoring " + file +
                              ": not a regular file; using the "
                              "highest level");
    EXPECT_EQ(notices[2],
              "quality level: cannot keep it in " + file + ": not a regular file (a named pipe)");
    EXPECT_EQ(Resources::ReadTextFile(store), "saved progress");
    Device::UseQualityFile(run, "");
    Quality::SetLevel(run, Quality::levelCount() - 1);
}
