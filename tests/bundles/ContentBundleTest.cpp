/*
 * Covers a content bundle from its bytes to the objects made from it. Files are written in memory,
 * parsed back, damaged in chosen places, and their entries decoded into text, meshes, textures,
 * sounds and scene templates. Parsing checks the container alone, while an entry's content is
 * decoded when it is loaded, so broken content shows up at LoadAsset. The fault tests run tables
 * of cases and look for part of the message, which makes the wording and byte offsets part of what
 * is kept. The template tests share a scene, and its services connect the loaded bundles.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BundleWorld.h"
#include "core/Hash.h"
#include "platform/AssetDecoders.h"
#include "platform/Content.h"
#include "platform/ContentBundle.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneTemplate.h"
#include "platform/Services.h"
#include "platform/TextAsset.h"

using namespace rf;
using bt::Bytes;

namespace {

// The order 0, 2, 1 makes the triangle face up: (0,0,1) cross (1,0,0) is (0,1,0). The decoder test
// relies on this when it checks the computed normal.
const char* kMesh = R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0,2,1]})";

// Builds a 16-bit PCM file. Samples of several channels are interleaved, so a stereo list holds
// left, right, left, right.
std::vector<uint8_t> Wav(int channels, std::vector<int16_t> samples, int rate = 8000) {
    auto u16 = [](std::vector<uint8_t>& o, unsigned v) {
        o.push_back(v & 0xff);
        o.push_back((v >> 8) & 0xff);
    };
    auto u32 = [&](std::vector<uint8_t>& o, unsigned v) {
        u16(o, v & 0xffff);
        u16(o, v >> 16);
    };
    std::vector<uint8_t> o = Bytes("RIFF");
    // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus the samples. Three samples give 42 in a file of 50 bytes.
    u32(o, static_cast<unsigned>(36 + samples.size() * 2));
    for (char c : std::string("WAVEfmt ")) o.push_back(c);
    u32(o, 16);
    u16(o, 1);
    u16(o, channels);
    u32(o, rate);
    // Bytes a second, then bytes a frame: mono at 8000 Hz gives 16000 and 2.
    u32(o, rate * 2 * channels);
    u16(o, 2 * channels);
    u16(o, 16);
    for (char c : std::string("data")) o.push_back(c);
    u32(o, static_cast<unsigned>(samples.size() * 2));
    // The cast keeps the bit pattern of negative samples: -7 becomes 0xFFF9 and is stored as F9
    // FF.
    for (int16_t s : samples) u16(o, static_cast<uint16_t>(s));
    return o;
}

// The fault table below patches this file at fixed offsets, so changing the first entry's kind or
// name, or the number of entries, means going through those offsets again.
std::vector<uint8_t> Sample() {
    return BundleFile::Write({{BundleAssetKind::Text, "notes", Bytes("line one\nline two\n")},
                              {BundleAssetKind::Mesh, "tri", Bytes(kMesh)},
                              {BundleAssetKind::Sound, "beep", Wav(1, {0, 1000, -1000})}});
}

// Lowest byte first, as the format stores its numbers: 0x7fffffff is written as FF FF FF 7F.
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

using TemplateWorld = bt::BundleWorld;

}  // namespace

TEST(BundleFile, EntriesReadBackInOrderWithTheirBytes) {
    Services run;
    std::vector<uint8_t> file = Sample();
    auto b = ContentBundle::FromMemory(run, file, "sample");
    EXPECT_EQ(b->AssetNames(), (std::vector<std::string>{"notes", "tri", "beep"}));
    std::span<const uint8_t> notes = b->Bytes("notes");
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "line one\nline two\n");
    EXPECT_EQ(b->Find("tri")->kind, BundleAssetKind::Mesh);
    // The bundle keeps the whole file as it was given, not only the parsed entries.
    EXPECT_EQ(b->fileBytes(), file);
    // A name that is not there is no error: the bytes are empty and the asset is null.
    EXPECT_TRUE(b->Bytes("missing").empty());
    EXPECT_EQ(b->LoadAsset("missing"), nullptr);
}

TEST(BundleFile, FaultsNameTheByte) {
    const std::vector<uint8_t> good = Sample();
    // Each case changes its own copy, so the faults do not add up. The checksum is not brought up
    // to date either, so a structural fault has to be reported as itself and not as a checksum
    // mismatch.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> file;
        // The byte the error must name; 0 means that the offset is not compared and only the
        // message counts.
        size_t offset;
        const char* what;
    } cases[] = {
        {"scrambled with another key", with([](auto& b) {
             for (auto& x : b) x ^= 0x11;
         }),
         0, "no \"RFBN\" tag"},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30), 30,
         "header is cut short"},
        {"newer version", with([](auto& b) { b[4] = 2; }), 4, "format version 2 is not supported"},
        {"header size", with([](auto& b) { b[6] = 48; }), 6, "header size 48"},
        {"truncated body", std::vector<uint8_t>(good.begin(), good.end() - 3), 12,
         "bytes of entries, the file holds"},
        {"count beyond the bytes", with([](auto& b) { SetU32(b, 8, 0x7fffffff); }), 8,
         "cannot fit"},
        {"count short of the entries", with([](auto& b) { SetU32(b, 8, 2); }), 0,
         "bytes after the last entry"},
        {"unknown kind", with([](auto& b) { b[40] = 9; }), 40, "unknown kind 9"},
        {"reserved byte", with([](auto& b) { b[41] = 1; }), 41, "reserved byte"},
        {"data length beyond the file", with([](auto& b) { SetU32(b, 44, 1u << 31); }), 44,
         "data length"},
        {"name with a control character", with([](auto& b) { b[48] = '\n'; }), 48,
         "control character"},
        {"damaged data", with([](auto& b) { b[60] ^= 1; }), 20, "checksum mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            BundleFile::Parse(c.file);
            // ADD_FAILURE records a failure without throwing, so it does not end up in the catch
            // below.
            ADD_FAILURE() << "no error";
        } catch (const BundleFormatError& e) {
            if (c.offset) {
                EXPECT_EQ(e.offset, c.offset) << e.what();
            }
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
    // Every cut of a good file is an error, never a crash or a partial bundle.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(BundleFile::Parse(std::span<const uint8_t>(good.data(), n)), BundleFormatError)
            << n;
    // The writer refuses what the reader would refuse.
    EXPECT_THROW(
        BundleFile::Write({{BundleAssetKind::Text, "a", {}}, {BundleAssetKind::Text, "a", {}}}),
        std::invalid_argument);
    // An empty name could not be told apart or asked for in any useful way, so it is refused like
    // the duplicate above.
    EXPECT_THROW(BundleFile::Write({{BundleAssetKind::Text, "", {}}}), std::invalid_argument);
    // 0xC3 opens a two-byte UTF-8 sequence, but "(" is 0x28 and not a continuation byte (0x80 to
    // 0xBF), so the name is not valid UTF-8.
    EXPECT_THROW(BundleFile::Write({{BundleAssetKind::Text, "\xC3(", {}}}), std::invalid_argument);
}

TEST(AssetDecoders, DecodeWhatTheyAreGiven) {
    auto mesh = AssetDecoders::DecodeMesh(Bytes(kMesh));
    EXPECT_EQ(mesh->vertices.size(), 3u);
    ASSERT_EQ(mesh->normals.size(), 3u);  // computed: the triangle faces up
    EXPECT_GT(mesh->normals[0].y, 0.9f);

    // A 2x1 P6 image: rows are flipped so that row 0 is the bottom; alpha is added.
    std::vector<uint8_t> p6 = Bytes("P6\n# comment\n2 2\n255\n");
    // Two rows of two RGB pixels take 12 bytes. The lower row of the file starts with 7, 8, 9 and
    // becomes row 0, so the first decoded pixel is 7, 8, 9 with alpha 255.
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) p6.push_back(v);
    auto tex = AssetDecoders::DecodeTexture(p6);
    ASSERT_EQ(tex->width, 2);
    EXPECT_EQ(std::vector<uint8_t>(tex->pixels.begin(), tex->pixels.begin() + 4),
              (std::vector<uint8_t>{7, 8, 9, 255}));
    std::vector<uint8_t> p7 =
        Bytes("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
    // With a depth of 4 the pixel has its own alpha, so 6 is kept and not replaced by 255.
    for (uint8_t v : {9, 8, 7, 6}) p7.push_back(v);
    EXPECT_EQ(AssetDecoders::DecodeTexture(p7)->pixels, (std::vector<uint8_t>{9, 8, 7, 6}));

    auto mono = AssetDecoders::DecodeSound(Wav(1, {5, -7}, 22050));
    EXPECT_EQ(mono->sampleRate, 22050);
    EXPECT_EQ(mono->samples, (std::vector<int16_t>{5, -7}));
    // Stereo is mixed down by averaging each pair: (100 + 300) / 2 = 200 and (-10 - 30) / 2 = -20.
    EXPECT_EQ(AssetDecoders::DecodeSound(Wav(2, {100, 300, -10, -30}))->samples,
              (std::vector<int16_t>{200, -20}));
}

TEST(AssetDecoders, RefuseBrokenFiles) {
    std::vector<uint8_t> shortWav = Wav(1, {1, 2, 3});
    // The file shrinks from 50 to 48 bytes: the data chunk still claims 6 bytes while 4 are left.
    shortWav.resize(shortWav.size() - 2);  // the data chunk claims more than is there
    // No pixels follow, yet the width has to be the fault reported, so the size limit is checked
    // before the pixel data is looked at.
    std::vector<uint8_t> bigImage = Bytes("P6 9000 2 255\n");
    std::vector<uint8_t> shortImage = Bytes("P6 2 2 255\n");
    // Two by two RGB pixels need 12 bytes and only 11 are there.
    shortImage.resize(shortImage.size() + 11);
    struct Case {
        const char* label;
        std::function<void()> decode;
        const char* what;
    } cases[] = {
        {"mesh index out of range",
         [] { AssetDecoders::DecodeMesh(Bytes(R"({"vertices":[[0,0,0]],"triangles":[0,0,1]})")); },
         "not a vertex number"},
        {"mesh normals count",
         [] {
             // One vertex with two uv pairs. The expected fault is the uv count, so the empty list
             // of normals must not be reported before it.
             AssetDecoders::DecodeMesh(
                 Bytes(R"({"vertices":[[0,0,0]],"normals":[]  ,"uv":[[0,0],[1,1]]})"));
         },
         "uv: 2 coordinates for 1"},
        {"mesh unknown key", [] { AssetDecoders::DecodeMesh(Bytes(R"({"verts":[]})")); },
         "unknown key"},
        {"mesh malformed", [] { AssetDecoders::DecodeMesh(Bytes("{")); }, "malformed JSON"},
        {"image too wide", [&] { AssetDecoders::DecodeTexture(bigImage); },
         "width 9000 is outside"},
        {"image pixels missing", [&] { AssetDecoders::DecodeTexture(shortImage); },
         "11 bytes of pixels"},
        {"not an image", [] { AssetDecoders::DecodeTexture(Bytes("GIF89a")); },
         "byte 0: not a binary netpbm"},
        {"wav chunk beyond the file", [&] { AssetDecoders::DecodeSound(shortWav); },
         "chunk \"data\" length 6 is larger"},
        {"not a wav", [] { AssetDecoders::DecodeSound(Bytes("RIFX0000WAVE")); },
         "byte 0: not a WAV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.decode();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
}

TEST_F(TemplateWorld, AssetsDecodeOnceAndNameTheirBundleWhenBroken) {
    // The second entry has valid container bytes but broken mesh content. Creating the bundle
    // succeeds, and the fault appears when that entry is loaded.
    auto b = ContentBundle::FromMemory(
        scene.services(),
        BundleFile::Write({{BundleAssetKind::Text, "notes", Bytes("hi")},
                           {BundleAssetKind::Mesh, "bad", Bytes(R"({"vertices": 3})")}}),
        "box");
    auto text = std::dynamic_pointer_cast<TextAsset>(b->LoadAsset("notes"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hi");
    EXPECT_EQ(text->name, "notes");
    // Compares pointers, not content: the second load has to return the same object.
    EXPECT_EQ(b->LoadAsset("notes"), text);  // shared after the first load
    try {
        b->LoadAsset("bad");
        ADD_FAILURE() << "no error";
    } catch (const ContentBundle::Error& e) {
        // The message leads from the bundle through the kind and name of the entry to the fault,
        // so a broken asset can be found from the log line alone.
        EXPECT_STREQ(e.what(), "box > mesh \"bad\": vertices: expected a list");
    }
}

TEST_F(TemplateWorld, TemplatesUseAssetsOfOtherLoadedBundles) {
    // Kept in a local on purpose: the template finds "tri" by name among the loaded bundles, so
    // this one has to exist while the template is loaded.
    auto shared = ContentBundle::FromMemory(
        scene.services(), BundleFile::Write({{BundleAssetKind::Mesh, "tri", Bytes(kMesh)}}),
        "shared");
    const char* tpl =
        R"({"assets": [{"type": "Material", "name": "red", "colors": {"_Color": "#FF0000"}}],
        "templates": [{"name": "Thing", "components": [{"type": "MeshFilter", "mesh": "tri"},
                                                       {"type": "MeshRenderer", "materials": ["red"]}],
                       "children": [{"name": "Child"}]}]})";
    auto owner = ContentBundle::FromMemory(
        scene.services(), BundleFile::Write({{BundleAssetKind::Template, "thing", Bytes(tpl)}}),
        "owner");
    // A template needs a scene to build its objects in, unlike the text and mesh entries, which
    // load without one.
    auto t = std::dynamic_pointer_cast<SceneTemplate>(owner->LoadAsset("thing", &scene));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->root(), nullptr);
    EXPECT_TRUE(t->root()->isTemplate());
    EXPECT_EQ(t->objectName, "Thing");
    // The same pointer as the other bundle returns, so the mesh is shared and not decoded a second
    // time.
    EXPECT_EQ(t->root()->Get<MeshFilter>()->mesh, shared->LoadAsset("tri"));
    EXPECT_EQ(t->root()->Get<MeshRenderer>()->sharedMaterials[0]->color().r, 1.0f);
    // The library is as it was: what the template uses is held by its components.
    EXPECT_EQ(Assets::FindAny(scene.services(), "tri"), nullptr);
    EXPECT_EQ(Assets::FindAny(scene.services(), "red"), nullptr);
    EXPECT_EQ(scene.FindTemplate("Thing"), nullptr);  // kept under a name of its own

    // Unloaded without its objects, the template stays for its holder; with them it goes.
    owner->Unload(false);
    EXPECT_EQ(owner->LoadAsset("thing", &scene), nullptr);
    EXPECT_NE(t->root(), nullptr);
    auto again = ContentBundle::FromMemory(
        scene.services(), BundleFile::Write({{BundleAssetKind::Template, "thing", Bytes(tpl)}}),
        "owner");
    auto t2 = std::dynamic_pointer_cast<SceneTemplate>(again->LoadAsset("thing", &scene));
    ASSERT_NE(t2, nullptr);  // loading the same template again does not clash
    // Destroys what this bundle loaded and nothing else: t came from the first bundle and keeps
    // its root, although both templates have the same name.
    again->Unload(true);
    EXPECT_EQ(t2->root(), nullptr);
    EXPECT_NE(t->root(), nullptr);
}

TEST_F(TemplateWorld, TemplatesMayNotReachOutsideTheBundle) {
    // Only wraps the document in a well-formed bundle; the refusal has to come from LoadAsset in
    // the loop.
    auto bad = [this](const char* doc) {
        return ContentBundle::FromMemory(
            scene.services(), BundleFile::Write({{BundleAssetKind::Template, "t", Bytes(doc)}}),
            "evil");
    };
    // Puts an asset of that name in the library first, so the fourth case has something it would
    // replace.
    Assets::Add(scene.services(), [] {
        auto m = std::make_shared<Material>();
        m->name = "taken";
        return m;
    }());
    struct Case {
        const char* doc;
        const char* what;
    } cases[] = {
        {R"({"include": ["../../etc/passwd"], "templates": [{"name": "T"}]})",
         "key \"include\" is not allowed"},
        {R"({"objects": [{"name": "Live"}], "templates": [{"name": "T"}]})",
         "key \"objects\" is not allowed"},
        {R"({"templates": [{"name": "T"}, {"name": "U"}]})", "exactly one named template"},
        {R"({"assets": [{"type": "Material", "name": "taken"}], "templates": [{"name": "T"}]})",
         "would replace an asset already loaded"},
        {R"({"templates": [{"name": "T", "components": [{"type": "NoSuchType"}]}]})",
         "unknown component type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        try {
            bad(c.doc)->LoadAsset("t", &scene);
            ADD_FAILURE() << "no error";
        } catch (const ContentBundle::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
            // rfind with position 0 matches only at the start, so the message must begin with the
            // bundle and the entry.
            EXPECT_EQ(std::string(e.what()).rfind("evil > template \"t\"", 0), 0u) << e.what();
        }
    }
    // The refused "objects" key must leave nothing behind in the scene.
    EXPECT_EQ(scene.Find("Live"), nullptr);
    Assets::Remove(scene.services(), "taken");
}

// Bundles with valid checksums, but more than any content needs.
TEST_F(TemplateWorld, TemplatesAndMeshesStayWithinTheLimits) {
    std::string deepArray = R"({"templates": [{"name": "T", "position": )" +
                            std::string(200000, '[') + std::string(200000, ']') + "}]}";
    std::string open, close;
    // The comma runs both appends in each pass, so every opening gets its closing and the text is
    // well-formed JSON whose only fault is its depth.
    for (int i = 0; i < 100000; ++i) open += R"({"name": "o", "children": [)", close += "]}";
    // The start is 15 characters and opens 2 levels; each child adds 27 characters and 2 levels.
    // After 63 children the depth is 2 + 126 = 128, so the next brace is one too deep, at column
    // 15 + 63 * 27 + 1 = 1717. Changing the text of a child moves the column expected below.
    std::string deepKids = R"({"templates": [)" + open + close + "]}";
    // Scene templates of 13, 157 and 1885 objects; the bundle's template holds 12 copies of the
    // last.
    std::string pyramid = R"({"templates": [{"name": "P0", "children": [)";
    for (int c = 0; c < 12; ++c) pyramid += std::string(c ? ", " : "") + R"({"name": "c"})";
    // Each pass closes the template before it and opens the next, whose twelve children are copies
    // of that previous one: 1 + 12 * 13 = 157, then 1 + 12 * 157 = 1885.
    for (int t = 1; t < 3; ++t) {
        pyramid += "]}, {\"name\": \"P" + std::to_string(t) + "\", \"children\": [";
        for (int c = 0; c < 12; ++c)
            pyramid += std::string(c ? ", " : "") + "{\"name\": \"c\", \"template\": \"P" +
                       std::to_string(t - 1) + "\"}";
    }
    pyramid += "]}]}";
    // Loaded through the scene and not a bundle. The three templates hold 2055 objects together,
    // below the limit of 10000, so this step succeeds.
    Content::LoadSceneText(scene, pyramid, "pyramid.json");
    // A short document that would grow to 1 + 12 * 1885 = 22621 objects, so the limit has to count
    // the copies and not the entries in the text.
    std::string copies = R"({"templates": [{"name": "Many", "children": [)";
    for (int c = 0; c < 12; ++c)
        copies += std::string(c ? ", " : "") + R"({"name": "c", "template": "P2"})";
    copies += "]}]}";
    // A valid mesh padded with spaces, so that its size is the only fault. The text before the
    // padding is 60 characters long, so substr(60) below yields just the padding and a closing
    // brace. That brace makes the template case malformed, so the size has to be checked before
    // the text is parsed.
    std::string bigMesh = R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0,2,1])" +
                          std::string(Resources::kMaxTextFileBytes, ' ') + "}";
    struct Case {
        const char* label;
        BundleAssetKind kind;
        std::string data;
        // The float case uses 1e308, which fits a double but lies far beyond the largest float,
        // about 3.4e38, so it must be caught when the number is narrowed.
        std::string what;
    } cases[] = {
        {"arrays 200,000 deep", BundleAssetKind::Template, deepArray,
         "nested deeper than 128 levels"},
        {"children 100,000 deep", BundleAssetKind::Template, deepKids,
         "line 1, column 1717: arrays and objects nested"},
        {"copies beyond the object limit", BundleAssetKind::Template, copies,
         "more than 10000 scene objects in one load"},
        {"a template over 4 MiB", BundleAssetKind::Template,
         R"({"templates": [{"name": "T"}]})" + bigMesh.substr(60),
         "larger than the limit of 4 MiB"},
        {"a mesh over 4 MiB", BundleAssetKind::Mesh, bigMesh, "larger than the limit of 4 MiB"},
        {"a vertex beyond float", BundleAssetKind::Mesh, R"({"vertices": [[0, 1e308, 0]]})",
         "vertices: 1e+308 is outside the range of a float"},
        {"a mesh nested too deep", BundleAssetKind::Mesh,
         "{\"uv\": " + std::string(200, '[') + std::string(200, ']') + "}",
         "nested deeper than 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Creating the bundle succeeds in every case: these limits belong to loading an entry, not
        // to the container.
        auto b = ContentBundle::FromMemory(
            scene.services(), BundleFile::Write({{c.kind, "big", Bytes(c.data)}}), "limits");
        try {
            b->LoadAsset("big", &scene);
            ADD_FAILURE() << "no error";
        } catch (const ContentBundle::Error& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(c.what), std::string::npos) << msg.substr(0, 300);
            // A message must not carry the huge input along with it. The output above is cut to
            // 300 characters for the same reason, should the text not match.
            EXPECT_LT(msg.size(), 1000u);
        }
    }
}

TEST_F(TemplateWorld, LoadsFromAPackageFileInTheBackground) {
    // Stored plain, without the XOR that the fixture's AddBundle applies. The part of the path
    // before "!" is the name of the fixture's package.
    pkg->AddFile("assets/b.bundle", bt::TextBundle("from file"));
    pkg->AddFile("assets/junk", Bytes("not a bundle"));
    auto ok = ContentBundle::LoadFromFileAsync(scene.services(), "mem!assets/b.bundle");
    ASSERT_TRUE(ok->isDone());  // memory packages read at once
    ASSERT_NE(ok->bundle(), nullptr);
    auto text = std::dynamic_pointer_cast<TextAsset>(ok->bundle()->LoadAsset("main"));
    EXPECT_EQ(text->text, "from file");
    // In turn, bytes that are no bundle, a file that is not there and a package that is not
    // installed. All three end as a finished request with no bundle and an error text, not as an
    // exception.
    for (const char* path : {"mem!assets/junk", "mem!assets/none", "elsewhere!assets/b.bundle"}) {
        auto r = ContentBundle::LoadFromFileAsync(scene.services(), path);
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(r->bundle(), nullptr) << path;
        EXPECT_FALSE(r->error().empty()) << path;
    }
}
