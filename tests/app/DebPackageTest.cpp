// The Debian package as a user gets it: unpacked into a throwaway root (dpkg-deb -x), it holds
// the program, its content, the menu entry, icons, metainfo and papers; Debian's validators,
// python3-debian's copyright parser and lintian find no error in it; and the installed program,
// started from that root with no
// --content or --data-dir, plays from the installed content and keeps its progress in the
// user's data folder. The package comes from the PackageBuild test (cpack), named by
// RINGFALL_DEB.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "fixtures/Shell.h"
#include "fixtures/TraceFile.h"

namespace fs = std::filesystem;

namespace {

using Result = rf::test::ShellResult;

Result Sh(const std::string& cmd) {
    return rf::test::RunShell(cmd);
}

std::string Quoted(const fs::path& p) {
    return rf::test::ShellQuoted(p.string());
}

// Width and height from a PNG's header.
std::optional<std::pair<int, int>> PngSize(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    unsigned char h[24] = {};
    if (!f.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    if (h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return std::nullopt;
    auto be = [&](int i) { return h[i] << 24 | h[i + 1] << 16 | h[i + 2] << 8 | h[i + 3]; };
    return std::make_pair(be(16), be(20));
}

struct DebPackage : ::testing::Test {
    static inline fs::path deb, tmp, root;

    static void SetUpTestSuite() {
        const char* d = std::getenv("RINGFALL_DEB");
        ASSERT_TRUE(d) << "RINGFALL_DEB names the package (ctest sets it)";
        deb = d;
        ASSERT_TRUE(fs::is_regular_file(deb)) << deb << ": no package (the PackageBuild test)";
        std::string tmpl = (fs::temp_directory_path() / "ringfall-deb-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        tmp = tmpl;
        root = tmp / "root";
        Result x = Sh("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root));
        ASSERT_EQ(x.code, 0) << x.out;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!tmp.empty()) fs::remove_all(tmp, ec);
    }
    void SetUp() override {
        if (root.empty() || !fs::exists(root)) GTEST_FAIL() << "the package did not unpack";
    }
};

}  // namespace

TEST_F(DebPackage, HoldsTheProgramItsContentTheMenuEntryIconsAndPapers) {
    fs::path program = root / "usr/games/ringfall";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    for (const char* f :
         {"usr/share/ringfall/content/scene.json", "usr/share/ringfall/content/ui.json",
          "usr/share/ringfall/content/licences.txt",
          "usr/share/applications/com.ringfall.game.desktop",
          "usr/share/metainfo/com.ringfall.game.metainfo.xml", "usr/share/doc/ringfall/copyright",
          "usr/share/doc/ringfall/changelog.gz", "usr/share/man/man6/ringfall.6.gz"})
        EXPECT_TRUE(fs::is_regular_file(root / f)) << f;
    EXPECT_FALSE(fs::exists(root / "usr/share/ringfall/content/bundles-sample"))
        << "the bundle tool's sample is not the game's";
    for (int size : {64, 128, 256, 512}) {
        std::string s = std::to_string(size);
        fs::path icon =
            root / ("usr/share/icons/hicolor/" + s + "x" + s + "/apps/com.ringfall.game.png");
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
    // The manual page lists the program's flags (tools/manpage has the rules).
    Result man = Sh("zcat " + Quoted(root / "usr/share/man/man6/ringfall.6.gz"));
    EXPECT_EQ(man.out.rfind(".TH RINGFALL 6", 0), 0u) << man.out;
    EXPECT_NE(man.out.find("\\fB\\-\\-data\\-dir\\fR \\fIDIR\\fR"), std::string::npos);
    Result depends = Sh("dpkg-deb -f " + Quoted(deb) + " Depends");
    ASSERT_EQ(depends.code, 0) << depends.out;
    for (const char* pkg : {"fonts-dejavu-core", "libsdl2-2.0-0", "libopenal1", "libbullet"})
        EXPECT_NE(depends.out.find(pkg), std::string::npos) << pkg << " in " << depends.out;
}

TEST_F(DebPackage, TheMenuEntryMetainfoAndCopyrightValidateAndLintianFindsNoError) {
    Result desktop = Sh("desktop-file-validate " +
                        Quoted(root / "usr/share/applications/com.ringfall.game.desktop"));
    EXPECT_EQ(desktop.code, 0) << desktop.out;
    EXPECT_EQ(desktop.out, "") << "no warning either";
    Result meta = Sh("appstreamcli validate --no-net " +
                     Quoted(root / "usr/share/metainfo/com.ringfall.game.metainfo.xml"));
    EXPECT_EQ(meta.code, 0) << meta.out;
    // The copyright file is machine-readable (DEP-5): python3-debian's strict parser reads it.
    Result dep5 =
        Sh("/usr/bin/python3 -c 'import sys; from debian import copyright; "
           "copyright.Copyright(open(sys.argv[1]), strict=True)' " +
           Quoted(root / "usr/share/doc/ringfall/copyright"));
    EXPECT_EQ(dep5.code, 0) << dep5.out;
    EXPECT_EQ(dep5.out, "") << "no warning either";
    // lintian exits non-zero on errors; its warnings are listed for the reader.
    Result lint = Sh("lintian --no-tag-display-limit " + Quoted(deb));
    EXPECT_EQ(lint.code, 0) << lint.out;
    EXPECT_EQ(lint.out.find("\nE: "), std::string::npos) << lint.out;
    EXPECT_NE(lint.out.rfind("E: ", 0), 0u) << lint.out;
}

namespace {

struct Home {
    const char* what;
    bool xdgSet;
    const char* xdg;       // XDG_DATA_HOME, under the test's folder when absolute
    const char* expected;  // where prefs.db goes, under the test's folder
};

}  // namespace

TEST_F(DebPackage, TheInstalledProgramPlaysFromItsContentAndKeepsProgressInTheUsersDataFolder) {
    const Home cases[] = {
        {"XDG_DATA_HOME set", true, "/xdg", "xdg/ringfall/prefs.db"},
        {"no XDG_DATA_HOME", false, "", "home/.local/share/ringfall/prefs.db"},
        {"a relative XDG_DATA_HOME is ignored", true, "rel", "home/.local/share/ringfall/prefs.db"},
    };
    int n = 0;
    for (const Home& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path run = tmp / ("run" + std::to_string(n++));
        fs::create_directories(run / "cwd");
        std::string env = "env -i PATH=/usr/bin:/bin HOME=" + Quoted(run / "home");
        if (c.xdgSet)
            env += " XDG_DATA_HOME=" +
                   (c.xdg[0] == '/' ? Quoted(run.string() + c.xdg) : std::string(c.xdg));
        // From a working folder of its own, so that no content/ but the installed one is near.
        auto play = [&](const std::string& trace) {
            return Sh("cd " + Quoted(run / "cwd") + " && " + env + " " +
                      Quoted(root / "usr/games/ringfall") +
                      " --headless --autoplay --levels 1 --seed 4 --trace " + Quoted(run / trace));
        };
        Result first = play("first.jsonl");
        ASSERT_EQ(first.code, 0) << first.out;
        EXPECT_TRUE(fs::is_regular_file(run / c.expected)) << first.out;
        EXPECT_TRUE(fs::is_empty(run / "cwd")) << "nothing written to the working folder";
        // The second launch finds what the first stored: it is no longer the first.
        Result second = play("second.jsonl");
        ASSERT_EQ(second.code, 0) << second.out;
        auto launch = [&](const std::string& trace) {
            for (const rf::Json& e :
                 rf::test::EventsNamed(rf::test::ReadTrace((run / trace).string()), "console")) {
                std::string line = e.at("line").get<std::string>();
                if (line.rfind("FIRST launch: ", 0) == 0) return line;
            }
            return std::string("no launch line");
        };
        EXPECT_EQ(launch("first.jsonl"), "FIRST launch: True");
        EXPECT_EQ(launch("second.jsonl"), "FIRST launch: False") << "the progress was kept";
    }
}

// The parts a run loads when it needs them come in the package, where the installed program
// finds them (a run that writes its sound loads the sound part).
TEST_F(DebPackage, TheInstalledProgramFindsItsModules) {
    for (const char* m :
         {"ringfall-window.so", "ringfall-sound.so", "ringfall-http.so", "ringfall-zip.so"})
        EXPECT_TRUE(fs::is_regular_file(root / "usr/lib/ringfall" / m)) << m;
    fs::path wav = tmp / "modules" / "a.wav";
    fs::create_directories(wav.parent_path());
    Result r = Sh(Quoted(root / "usr/games/ringfall") + " --headless --frames 30 --data-dir " +
                  Quoted(tmp / "modules" / "data") + " --audio-out " + Quoted(wav) + " 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_GT(fs::file_size(wav), 44u) << "a mix was written";
}

TEST_F(DebPackage, WithoutItsInstalledContentTheProgramSaysWhatIsMissing) {
    fs::path copy = tmp / "bare";
    fs::create_directories(copy / "usr/games");
    fs::copy_file(root / "usr/games/ringfall", copy / "usr/games/ringfall");
    Result r = Sh("cd " + Quoted(tmp) + " && env -i PATH=/usr/bin:/bin HOME=" + Quoted(tmp / "h") +
                  " " + Quoted(copy / "usr/games/ringfall") + " --headless --autoplay --levels 1");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("content/scene.json: no such file"), std::string::npos) << r.out;
}
