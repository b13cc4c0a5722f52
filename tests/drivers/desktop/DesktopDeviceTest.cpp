// The desktop's device services: opening a web address without a shell, naming the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Log.h"
#include "drivers/desktop/DesktopDevice.h"
#include "fixtures/Scratch.h"
#include "platform/Device.h"
#include "platform/Services.h"

using namespace rf;
namespace fs = std::filesystem;

using test::TempDir;
using Warnings = test::LogLines;

// Runs the desktop device against a small opener script that records how many arguments it got and
// the first of them. The address is full of shell syntax, so its unchanged arrival and the absence
// of the marker file together show that no shell read it. A second test checks the model and host
// name.
TEST(DesktopDeviceTest, TheOpenerGetsTheAddressAsOneArgumentWithNoShellInBetween) {
    TempDir dir;
    fs::path out = dir.path / "args.txt", pwned = dir.path / "pwned";
    fs::path opener = dir.path / "opener";
    // The temporary stream closes at the end of this statement; a script still open for writing
    // could fail to execute.
    std::ofstream(opener)
        << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$RINGFALL_TEST_OPENED\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("RINGFALL_TEST_OPENED", out.c_str(), 1);

    std::string url = "https://example.com/a;b&c=$(touch${IFS}" + pwned.string() + ")'q'`id`|x";
    {
        Services run;
        Device::Install(run, CreateDesktopDevice(opener.string()));
        EXPECT_TRUE(Device::OpenURL(run, url));
        EXPECT_FALSE(Device::OpenURL(run, "file://" + pwned.string()));
        // Without that wait, args.txt could be read below before the script has written it.
        Device::Install(run, nullptr);  // waits for the opener
    }
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "1|" + url);
    EXPECT_FALSE(fs::exists(pwned));

    Warnings warnings;
    auto missing = CreateDesktopDevice((dir.path / "no-such-opener").string());
    EXPECT_FALSE(missing->OpenUrl("https://example.com/"));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("starting"), std::string::npos) << warnings.lines[0];
    unsetenv("RINGFALL_TEST_OPENED");
}

TEST(DesktopDeviceTest, NamesTheMachine) {
    auto d = CreateDesktopDevice();
    EXPECT_FALSE(d->model().empty());
    char host[256] = {};
    // One byte is held back so the zeroed buffer stays terminated even when the name is cut.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(d->name(), host[0] ? std::string(host) : "desktop");
}
