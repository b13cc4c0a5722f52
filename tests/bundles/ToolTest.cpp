// Runs the ringfall-bundle program as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "BundleWorld.h"
#include "bundles/AssetBundleManager.h"
#include "core/Hash.h"
#include "core/Json.h"
#include "platform/BundleFile.h"
#include "platform/Package.h"
#include "platform/Services.h"

using namespace rf;
using bt::Bytes;
namespace fs = std::filesystem;

namespace {

// Holds one folder for each bundle, named like its record's debugName, with a bundle.json beside
// the asset files.
const fs::path kSample = fs::path(RINGFALL_CONTENT_DIR) / "bundles-sample";

// What one run of the program left behind: its exit code, or -1 if it did not exit normally, and
// everything it printed to each stream.
struct Outcome {
    int code;
    std::string out, err;
    // Takes stdout as one JSON value per line, which is how the load command reports its events.
    std::vector<Json> Lines() const {
        std::vector<Json> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) v.push_back(Json::parse(l));
        return v;
    }
};

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps "\r\n"
// and zero bytes as they are.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Sha1Of(const std::string& s) {
    return Hash::Sha1Hex(s);
}

struct Tool : ::testing::Test {
    Services run;
    fs::path dir =
        fs::path(::testing::TempDir()) / ("ringfall-bundle-tool-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The command line goes through the shell, which splits args at spaces, so paths in it must
    // not contain any. Stdout comes through the pipe and stderr through a file, which keeps the
    // two apart. XDG_DATA_HOME points into the test's folder, so the program's data is deleted
    // with it.
    Outcome Exec(const std::string& args) {
        std::string tool = std::string(RINGFALL_BIN_DIR) + "/ringfall-bundle";
        fs::path errFile = dir / "stderr.txt";
        std::string cmd = "XDG_DATA_HOME=" + (dir / "xdg").string() + " " + tool + " " + args +
                          " 2>" + errFile.string();
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        // Read to the end before pclose: a program that fills the pipe would otherwise block while
        // nobody empties it.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        // Waits for the program to end, so stderr.txt is complete when it is read below. The next
        // Exec overwrites that file, which is why its text is returned and not its path.
        int status = pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadText(errFile)};
    }
    // The name is relative to the test's folder and may contain subfolders, which are made as
    // needed. An existing file is replaced, and the tests use that to spoil packed files.
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

}  // namespace

TEST_F(Tool, PackThenLoadRoundTripsTheSampleByteForByte) {
    // The pack below gets no --key, so it has to pick the same configured key that this process
    // uses to descramble the result.
    std::optional<uint8_t> key = RunTimeEncrypt::bunldekey(run);  // the game's config
    ASSERT_TRUE(key.has_value());
    for (const char* form : {"text", "binary"}) {
        SCOPED_TRACE(form);
        // The output name changes along with the form, so two runs cover both index forms and both
        // a plain and a ".zip" output name.
        std::string out = (dir / (std::string(form) == "text" ? "pkg" : "pkg.zip")).string();
        Outcome pack = Exec("pack " + kSample.string() + " " + out + " --form " + form);
        ASSERT_EQ(pack.code, 0) << pack.err;

        // Every stored bundle descrambles to a bundle whose entries are the source files.
        auto pkg = Package::Open(out);
        ByteStream dep(pkg->ReadFile("assets/AssetBundles/dep.all"));
        // The reader is chosen from the stream itself, and Records() is filled by the Read on that
        // same stream, so the calls must keep this order.
        auto index = AssetBundleManager::CreateReader(dep);
        ASSERT_NE(index, nullptr);
        index->Read(dep);
        ASSERT_EQ(index->Records().size(), 3u);
        std::map<std::string, std::string> sourceSha1;  // sha1 of each source file by bundle/asset
        for (const auto& r : index->Records()) {
            EXPECT_EQ(std::string(r->fullName), AssetBundleManager::BundleFileName(r->shortName));
            std::vector<uint8_t> stored =
                pkg->ReadFile("assets/AssetBundles/" + std::string(r->fullName));
            // Descrambles in place. It has to come before the hash and before FromMemory, since
            // the index records the hash of the descrambled bytes, not of the stored ones.
            RunTimeEncrypt::EncyptOrDesAssetBunlde(run, stored);
            EXPECT_EQ(Hash::Sha1Hex(std::string(stored.begin(), stored.end())),
                      std::string(r->hash));
            auto bundle = ContentBundle::FromMemory(run, stored, std::string(r->debugName));
            size_t files = 0;
            for (const auto& e : fs::directory_iterator(kSample / r->debugName)) {
                // The manifest describes the bundle and is not packed as an asset, so it is left
                // out of the count as well.
                if (e.path().filename() == "bundle.json") continue;
                ++files;
                std::string stem = e.path().filename().string();
                // An asset is named after its file up to the first dot, so "m.mesh.json" would be
                // "m". fs::path::stem would cut only the last extension and give "m.mesh".
                stem = stem.substr(0, stem.find('.'));
                std::span<const uint8_t> bytes = bundle->Bytes(stem);
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ReadText(e.path())) << e.path();
                sourceSha1[std::string(r->debugName) + "/" + stem] = Sha1Of(ReadText(e.path()));
            }
            // The loop shows that each source file is in the bundle; equal counts show that the
            // bundle holds nothing more.
            EXPECT_EQ(bundle->AssetNames().size(), files);
        }
        auto ring = index->GetAssetBundleInfoByShortName("bundles/ring");
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->compositeType, AssetBundleExportType::Root);
        // The index lists dependencies by stored file name, while a bundle.json names them by
        // short name.
        EXPECT_EQ(bt::Names(ring->dependencies),
                  std::vector<std::string>{AssetBundleManager::BundleFileName("bundles/shared")});

        // The load command reports what it made: the same bytes, the main template built.
        Outcome load = Exec("load " + out + " bundles/ring bundles/sounds");
        ASSERT_EQ(load.code, 0) << load.err;
        std::map<std::string, int> events;
        bool ringTemplate = false;
        for (const Json& j : load.Lines()) {
            std::string ev = j["event"];
            ++events[ev];
            if (ev == "complete") {
                auto rec = index->GetAssetBundleInfo(j["bundle"].get<std::string>());
                ASSERT_NE(rec, nullptr);
                EXPECT_EQ(j["sha1"], rec->hash);
                // An asset that no source file accounts for gets an empty string from the map,
                // which differs from its sha1 and fails the check.
                for (const Json& a : j["assets"])
                    EXPECT_EQ(a["sha1"], sourceSha1[std::string(rec->debugName) + "/" +
                                                    a["name"].get<std::string>()]);
            }
            if (ev == "handler" && j["path"] == "bundles/ring")
                ringTemplate = j.value("template", "") == "SampleRing";
        }
        // Two paths are asked for, which gives two starts and two handler calls. The ring bundle
        // also pulls in the shared one, so three bundles complete and three are unloaded.
        EXPECT_EQ(events["start"], 2);
        EXPECT_EQ(events["complete"], 3);
        EXPECT_EQ(events["handler"], 2);
        // Indexing the map creates a missing count as 0, so this passes when no error event was
        // printed.
        EXPECT_EQ(events["error"], 0);
        EXPECT_EQ(events["unload"], 3);  // after the minimum life time
        EXPECT_TRUE(ringTemplate);
    }
}

TEST_F(Tool, TheManagerLoadsAPackedDirectoryFromDisk) {
    ASSERT_EQ(Exec("pack " + kSample.string() + " " + (dir / "pkg").string() + " --key 33").code,
              0);
    // Must match the --key given to pack, and must be set before the manager reads a bundle.
    RunTimeEncrypt::SetKey(run, 33);
    Scene scene(run);
    // The package and the data folder are put in place before Init: bundles are read from the
    // first, and the cache folder is made in the second.
    Application::InstallPackage(run, Package::Open((dir / "pkg").string()));
    Resources::SetDataDir(run, (dir / "data").string());
    auto* mgr = scene.CreateObject("m")->Add<AssetBundleManager>();
    bool ready = false;
    std::shared_ptr<AssetBundleInfo> ring;
    // Load waits for Init's callback, because paths are looked up in the index. The callbacks
    // write to locals of this test, which outlive the loop that runs them.
    mgr->Init([&] {
        ready = true;
        mgr->Load("bundles/ring", [&](const std::shared_ptr<AssetBundleInfo>& i) { ring = i; });
    });
    // Until ready is set, isCurrentLoading() says nothing about the ring bundle, so the loop needs
    // both conditions. The sleeps alone add up to at least 1 s (5000 times 200 microseconds); if
    // the limit is reached, ring is still null and the check below fails.
    for (int i = 0; i < 5000 && (!ready || mgr->isCurrentLoading()); ++i) {
        scene.Frame(1.0f / 60, 1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // the reader thread
    }
    ASSERT_NE(ring, nullptr);
    std::vector<uint8_t> stored =
        Package::Open((dir / "pkg").string())
            ->ReadFile("assets/AssetBundles/" + AssetBundleManager::BundleFileName("bundles/ring"));
    // XOR with the same key undoes the scrambling. Doing it by hand keeps the expected bytes
    // independent of the code under test.
    for (uint8_t& b : stored) b ^= 33;
    EXPECT_EQ(ring->bundle->fileBytes(), stored);
    SceneObject* copy = ring->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "SampleRing");
    EXPECT_TRUE(fs::is_directory(dir / "data" / "AssetBundles"));  // the cache folder exists
}

TEST_F(Tool, InspectPrintsHandWrittenFiles) {
    // After the tag, a record takes one line each for debugName, fullName, shortName, hash,
    // compositeType and the number of dependencies, then one line per dependency and a closing
    // "-". "Main UI" has type 2 and 2 dependencies, so its two 2s mean different things.
    Write(
        "dep.txt",
        "ABDT\r\n"
        "Main "
        "UI\r\nmain.vorlitek\r\nui/main\r\nabc\r\n2\r\n2\r\nshared.vorlitek\r\nfx.vorlitek\r\n-\r\n"
        "Shared\r\nshared.vorlitek\r\nui/shared\r\ndef\r\n1\r\n0\r\n-\r\n"
        "Again\r\nagain.vorlitek\r\nui/main\r\n0\r\n4\r\n0\r\n-\r\n");
    // Compared as exact text, so key order and spacing count. "Again" repeats the short name
    // "ui/main": its record is still listed, but shortNames keeps pointing at the first one,
    // main.vorlitek.
    const std::string want =
        R"({"records":[)"
        R"({"debugName":"Main UI","fullName":"main.vorlitek","shortName":"ui/main","hash":"abc","compositeType":2,"dependencies":["shared.vorlitek","fx.vorlitek"]},)"
        R"({"debugName":"Shared","fullName":"shared.vorlitek","shortName":"ui/shared","hash":"def","compositeType":1,"dependencies":[]},)"
        R"({"debugName":"Again","fullName":"again.vorlitek","shortName":"ui/main","hash":"0","compositeType":4,"dependencies":[]}],)"
        R"("shortNames":{"ui/main":"main.vorlitek","ui/shared":"shared.vorlitek"}})"
        "\n";
    Outcome text = Exec("inspect " + (dir / "dep.txt").string());
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, want);

    // The same index in the binary form, written out byte by byte.
    std::string bin("ABDB", 4);
    auto i32 = [&](int v) {
        bin.append(reinterpret_cast<const char*>(&v), 4);
    };  // little-endian machine
    // A string is one length byte followed by its characters, so "abc" becomes 03 61 62 63. The
    // names here are all short enough for a single byte.
    auto str = [&](const std::string& s) { bin += static_cast<char>(s.size()), bin += s; };
    // The name table comes first: its size, then its names, which records refer to by index from
    // 0. "unused" is in the table but in no record, so it must not show up in the output.
    i32(5);
    for (const char* n :
         {"main.vorlitek", "shared.vorlitek", "fx.vorlitek", "again.vorlitek", "unused"})
        str(n);
    // debugName, shortName and hash are written in place, but fullName and the dependencies are
    // table indexes. Here 0 is main.vorlitek; the numbers after "abc" are type 2, a count of 2,
    // then 1 and 2 for shared.vorlitek and fx.vorlitek. No "-" closes a record in this form.
    str("Main UI"), i32(0), str("ui/main"), str("abc"), i32(2), i32(2), i32(1), i32(2);
    str("Shared"), i32(1), str("ui/shared"), str("def"), i32(1), i32(0);
    str("Again"), i32(3), str("ui/main"), str("0"), i32(4), i32(0);
    Write("dep.bin", bin);
    Outcome binary = Exec("inspect " + (dir / "dep.bin").string());
    EXPECT_EQ(binary.code, 0) << binary.err;
    EXPECT_EQ(binary.out, want);
}

TEST_F(Tool, InspectNamesWhereAFileIsMalformed) {
    struct Case {
        const char* label;
        // The binary cases pass a length because their zero bytes would end a plain literal early.
        // Their literals are split before "a" and "d", which are hex digits and would otherwise
        // join the escape in front of them.
        std::string file;
        const char* what;
    } cases[] = {
        {"bad number", "ABDT\r\nd\r\nf\r\ns\r\nh\r\nx\r\n0\r\n-\r\n",
         "line 6: compositeType \"x\" is not a 32-bit"},
        {"cut record", "ABDT\r\nd\r\nf\r\n",
         "line 4: the file ends inside the record of line 2: no shortName"},
        {"name table beyond the file",
         std::string("ABDB\x10\x00\x00\x00\x01"
                     "a",
                     10),
         "byte 4: name-table size 16"},
        {"index outside the table",
         std::string("ABDB\x01\x00\x00\x00\x01"
                     "a\x01"
                     "d\x05\x00\x00\x00",
                     16),
         "byte 12: fullName index 5 is outside the name table (1 names)"},
        {"too short", "ABDT", "byte 4: the file is 4 bytes, too short"},
        {"cut to 5 bytes", "ABDT\r", "line 2: the file ends after \"ABDT\""},
        {"cut to 6 bytes", "ABDT\r\n", "line 2: the file ends after \"ABDT\""},
        {"no tag", "hello world", "byte 0: no \"ABD\" tag"},
        {"unknown form", "ABDX\r\n\r\n", "byte 3: unknown form \"X\""},
        {"unknown form that is a control byte", "ABD\x1b[2J\r\n", "byte 3: unknown form \"\\x1b\""},
        {"a number with escapes", "ABDT\r\nd\r\nf\r\ns\r\nh\r\n\x1b]0;x\x07\r\n0\r\n-\r\n",
         "line 6: compositeType \"\\x1b]0;x\\x07\" is not a 32-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path p = Write("bad.dep", c.file);
        Outcome r = Exec("inspect " + p.string());
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 matches just at the start, so the message has to begin with the
        // path.
        EXPECT_EQ(r.err.rfind(p.string() + ": ", 0), 0u) << r.err;  // names the file
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Two of the cases put an escape byte in the file. The message must spell it as "\x1b",
        // because a raw one would act on the terminal that shows it.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
    // Only regular files are read: a device or a folder is refused, not read without end.
    for (std::string path : {std::string("/dev/zero"), dir.string()}) {
        Outcome r = Exec("inspect " + path);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, path + ": not a regular file\n");
    }
}

TEST_F(Tool, PackRefusesBrokenSources) {
    struct Case {
        const char* label;
        // Paths below "src" and their contents. In the case with the same name twice, "x" and "X"
        // clash, so short names are compared without regard to case. In the circle, a needs c, c
        // needs b and b needs a, and the message follows that order.
        std::vector<std::pair<std::string, std::string>> files;
        // A part of the expected message. For the deep template, the text before the brackets is
        // 41 characters long and already opens 3 levels. The 125 brackets in columns 42 to 166
        // reach level 128, so the one in column 167 is the first too many.
        const char* what;
    } cases[] = {
        {"unknown file type",
         {{"a/bundle.json", R"({"shortName": "a"})"}, {"a/x.exe", "MZ"}},
         "unknown asset type"},
        {"missing dependency",
         {{"a/bundle.json", R"({"shortName": "a", "dependencies": ["b"]})"}, {"a/t.txt", "t"}},
         "dependency \"b\" is no bundle"},
        {"bad kind",
         {{"a/bundle.json", R"({"shortName": "a", "kind": "Big"})"}, {"a/t.txt", "t"}},
         "\"kind\" must be"},
        {"broken mesh",
         {{"a/bundle.json", R"({"shortName": "a"})"}, {"a/m.mesh.json", R"({"vertices": [[1]]})"}},
         "m.mesh.json: vertices: expected [x, y, z] entries"},
        {"same short name twice",
         {{"a/bundle.json", R"({"shortName": "x"})"},
          {"a/t.txt", "t"},
          {"b/bundle.json", R"({"shortName": "X"})"},
          {"b/t.txt", "t"}},
         "a second bundle with the short name \"x\""},
        {"template nested too deep",
         {{"a/bundle.json", R"({"shortName": "a"})"},
          {"a/t.template.json", R"({"templates": [{"name": "T", "position": )" +
                                    std::string(200000, '[') + std::string(200000, ']') + "}]}"}},
         "t.template.json: line 1, column 167: arrays and objects nested deeper than 128 levels"},
        {"two templates in one file",
         {{"a/bundle.json", R"({"shortName": "a"})"},
          {"a/t.template.json", R"({"templates": [{"name": "T"}, {"name": "U"}]})"}},
         "t.template.json: expected \"templates\" to hold exactly one named template"},
        {"a template that includes files",
         {{"a/bundle.json", R"({"shortName": "a"})"},
          {"a/t.template.json", R"({"include": ["/etc/passwd"], "templates": [{"name": "T"}]})"}},
         "t.template.json: key \"include\" is not allowed in a bundle template"},
        {"a vertex beyond float",
         {{"a/bundle.json", R"({"shortName": "a"})"},
          {"a/m.mesh.json", R"({"vertices": [[1e39, 0, 0]]})"}},
         "m.mesh.json: vertices: 1e+39 is outside the range of a float"},
        {"a manifest that is a pipe", {{"a/t.txt", "t"}}, "bundle.json: not a regular file"},
        {"a circle of dependencies",
         {{"a/bundle.json", R"({"shortName": "a", "dependencies": ["c"]})"},
          {"a/t.txt", "t"},
          {"b/bundle.json", R"({"shortName": "b", "dependencies": ["a"]})"},
          {"b/t.txt", "t"},
          {"c/bundle.json", R"({"shortName": "c", "dependencies": ["b"]})"},
          {"c/t.txt", "t"}},
         "a/bundle.json: the dependencies go round in a circle: \"a\" -> \"c\" -> \"b\" -> "
         "\"a\" (a bundle cannot be loaded before itself)"},
        {"a bundle that needs itself",
         {{"a/bundle.json", R"({"shortName": "a", "dependencies": ["a"]})"}, {"a/t.txt", "t"}},
         "go round in a circle: \"a\" -> \"a\""},
    };
    // What an earlier pack wrote to the same place stays whole.
    ASSERT_EQ(Exec("pack " + kSample.string() + " " + (dir / "out").string() + " --key 1").code, 0);
    const fs::path depAll = dir / "out" / "assets" / "AssetBundles" / "dep.all";
    const std::string earlier = ReadText(depAll);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the folders b and c of one case would still be there as extra bundles in
        // the next.
        fs::remove_all(dir / "src");
        for (auto& [name, text] : c.files) Write("src/" + name, text);
        // The pipe case lists no manifest, so one is made here as a named pipe. Opening a pipe to
        // read waits for a writer, and none comes, so pack has to check the file type first or
        // this test would hang.
        if (!fs::exists(dir / "src" / "a" / "bundle.json")) {
            ASSERT_EQ(::mkfifo((dir / "src/a/bundle.json").c_str(), 0600), 0);
        }
        Outcome r =
            Exec("pack " + (dir / "src").string() + " " + (dir / "out").string() + " --key 1");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Each case packs to the place the good pack used, so a refused pack must leave the
        // earlier index as it was.
        EXPECT_EQ(ReadText(depAll), earlier);
    }
    // Exit code 2 stands for a wrong command line, and 1 for sources that cannot be packed. Key
    // 256 is the first value that no longer fits in a byte.
    for (const char* args :
         {"", "pack onlyone", "pack a b --key 256", "pack a b --form xml", "frobnicate"})
        EXPECT_EQ(Exec(args).code, 2) << args;
}

// Packages that the game cannot use: each failed path is reported, with the reason on
// stderr, and the command exits 1.
TEST_F(Tool, LoadNamesWhatFailed) {
    // The trailing slash lets this serve both as a path component and as a plain string prefix for
    // Write.
    const std::string store = "assets/AssetBundles/";
    const std::string ring = AssetBundleManager::BundleFileName("bundles/ring");
    const std::string shared = AssetBundleManager::BundleFileName("bundles/shared");
    // Works on its own copy. XOR undoes itself, so the same call scrambles a plain bundle and
    // descrambles a stored one. 167 has to be the key pack uses when no --key is given.
    auto scrambled = [](std::vector<uint8_t> b, uint8_t key) {
        for (uint8_t& x : b) x ^= key;
        return b;
    };
    // A bundle whose own checksum holds, with a template far deeper than content may be.
    std::string deep = R"({"templates": [{"name": "T", "position": )" + std::string(100000, '[') +
                       std::string(100000, ']') + "}]}";
    std::vector<uint8_t> deepBundle =
        BundleFile::Write({{BundleAssetKind::Template, "deep", Bytes(deep)}});
    struct Case {
        const char* label;
        // Runs on a fresh copy of the good package just before the load. Several of these write
        // through Write("pkg/..."), so the copy has to be the folder "pkg" of this test.
        std::function<void(const fs::path& pkg)> spoil;
        std::string paths;
        std::string stderrPart;
    } cases[] = {
        {"no dependency file", [&](const fs::path& p) { fs::remove(p / store / "dep.all"); },
         "bundles/ring",
         "jar:file://" + (dir / "pkg").string() + "!/assets/AssetBundles/dep.all not exist!"},
        {"a malformed dependency file",
         [&](const fs::path&) { Write("pkg/" + store + "dep.all", "ABDT\r\nd\r\n"); },
         "bundles/ring", "dep.all: line 3: the file ends inside the record of line 2: no fullName"},
        {"a dependency file cut after its tag",
         [&](const fs::path&) { Write("pkg/" + store + "dep.all", "ABDT\r\n"); }, "bundles/ring",
         "dep.all: line 2: the file ends after \"ABDT\""},
        {"a dependency file of 3 bytes",
         [&](const fs::path&) { Write("pkg/" + store + "dep.all", "ABD"); }, "bundles/ring",
         "dep.all: the file is 3 bytes, too short for a dependency file; no bundle can be loaded"},
        {"a dependency file that is a folder",
         [&](const fs::path& p) {
             // A folder cannot be created over an existing file, so the file goes first.
             fs::remove(p / store / "dep.all");
             fs::create_directory(p / store / "dep.all");
         },
         "bundles/ring", "no file \"assets/AssetBundles/dep.all\""},
        {"an unknown path", [](const fs::path&) {}, "bundles/none",
         "no bundle for \"bundles/none\" in the dependency index"},
        {"a missing bundle file", [&](const fs::path& p) { fs::remove(p / store / ring); },
         "bundles/ring",
         "_loadAssetBundleWww error:jar:file://" + (dir / "pkg").string() +
             "!/assets/AssetBundles/" + ring},
        {"a bundle stored with another key",
         [&](const fs::path& p) {
             // The stored bytes are plain ^ 167, so XOR with 167 ^ 3 (164) leaves plain ^ 3, the
             // same bundle as if packed with key 3. Descrambling that with 167 does not bring back
             // the tag.
             std::vector<uint8_t> b = scrambled(Bytes(ReadText(p / store / ring)), 167 ^ 3);
             Write("pkg/" + store + ring, std::string(b.begin(), b.end()));
         },
         "bundles/ring", "not a bundle file (no \"RFBN\" tag; stored with another key?)"},
        {"a damaged bundle",
         [&](const fs::path& p) {
             std::string b = ReadText(p / store / ring);
             // One flipped bit near the end passes through the scrambling to the same place in the
             // plain bytes. The length and the tag stay right, so it is left to the checksum to
             // notice.
             b[b.size() - 3] ^= 0x40;
             Write("pkg/" + store + ring, b);
         },
         "bundles/ring", "checksum mismatch: the bundle is damaged"},
        {"another bundle than was packed",
         [&](const fs::path&) {
             // A well-formed bundle under the right key, stored under the shared bundle's name, so
             // the hash in the index is what tells them apart.
             std::vector<uint8_t> other = scrambled(bt::TextBundle("swapped"), 167);
             Write("pkg/" + store + shared, std::string(other.begin(), other.end()));
         },
         "bundles/shared",
         "bundle " + shared + ": the content hash " + bt::HashOf(bt::TextBundle("swapped")) +
             " is not the"},
        {"a template whose assets did not load",
         [&](const fs::path& p) { fs::remove(p / store / shared); }, "bundles/ring",
         "> assets \"sample_ring_material\": texture: no texture named \"ink\""},
        {"a template nested too deep",
         [&](const fs::path& p) {
             std::vector<uint8_t> b = scrambled(deepBundle, 167);
             Write("pkg/" + store + ring, std::string(b.begin(), b.end()));
             // The index says this is the bundle: the failure is the template's own.
             std::string dep = ReadText(p / store / "dep.all");
             // The hash that the index holds for the ring bundle. It is worked out from "good",
             // because the copy in "pkg" has just been overwritten.
             std::string packed =
                 bt::HashOf(scrambled(Bytes(ReadText(dir / "good" / store / ring)), 167));
             // If the hash were not in the index, find would return npos and replace would throw,
             // so the case cannot go on with an unchanged index.
             dep.replace(dep.find(packed), packed.size(), bt::HashOf(deepBundle));
             Write("pkg/" + store + "dep.all", dep);
         },
         "bundles/ring", "line 1, column 167: arrays and objects nested deeper than 128 levels"},
    };
    // Packed once and then copied for each case. The table above may be built earlier, since its
    // functions read "good" when they are called.
    ASSERT_EQ(Exec("pack " + kSample.string() + " " + (dir / "good").string()).code, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the last case spoiled or added, so that one fault at a time is tested.
        fs::remove_all(dir / "pkg");
        fs::copy(dir / "good", dir / "pkg", fs::copy_options::recursive);
        c.spoil(dir / "pkg");
        Outcome r = Exec("load " + (dir / "pkg").string() + " " + c.paths);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.stderrPart), std::string::npos) << r.err;
        // Once the index is read, the requester hears of the failure: no bundle, or no asset.
        if (r.out.empty()) continue;
        std::vector<Json> handled;
        for (const Json& j : r.Lines())
            if (j["event"] == "handler") handled.push_back(j);
        // Each case asks for one path, so there must be exactly one answer, also when the bundle
        // that failed is a dependency of the one asked for.
        ASSERT_EQ(handled.size(), 1u) << r.out;
        EXPECT_EQ(handled[0]["path"], c.paths);
        EXPECT_TRUE(handled[0]["loaded"] == false || handled[0]["mainObject"].is_null())
            << handled[0].dump();
    }
}
