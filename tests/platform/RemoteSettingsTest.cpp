// The remote settings: the answer's parser, typed reads with defaults, and a fetch's life
// from start to the completion in a later frame, with the cache of the last good answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "fixtures/TraceCapture.h"
#include "platform/RemoteSettings.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

using namespace rf;
namespace fs = std::filesystem;
namespace RS = rf::RemoteSettings;

// The body has ten members: null, the list and the object have no typed value and are skipped, and
// the second "level" takes the place of the first, which leaves the six that the size check
// counts. The skipped keys come in the order of the body.
TEST(RemoteSettingsBody, KeepsTypedValuesAndLeavesOutTheRest) {
    RS::Values v;
    std::string why;
    std::vector<std::string> skipped;
    ASSERT_TRUE(RS::ParseBody(
        R"({"level": 3, "ratio": 0.5, "on": true, "url": "https://a.io/", "big": 3000000000,
                                  "none": null, "list": [1, [2, {"x": 3}]], "rec": {"a": {"b": []}}, "neg": -7,
                                  "level": 4})",
        v, why, &skipped))
        << why;
    EXPECT_EQ(v.at("level"), RS::Value(4)) << "the last of two equal keys";
    EXPECT_EQ(v.at("ratio"), RS::Value(0.5f));
    EXPECT_EQ(v.at("on"), RS::Value(true));
    EXPECT_EQ(v.at("url"), RS::Value(std::string("https://a.io/")));
    // A whole number above 2147483647 does not fit an int and becomes a float rather than
    // wrapping. The comparison can be exact because 3000000000 is 11718750 * 256 and floats of
    // this size lie 256 apart.
    EXPECT_EQ(v.at("big"), RS::Value(3e9f)) << "beyond 32 bits: a float";
    EXPECT_EQ(v.at("neg"), RS::Value(-7));
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(skipped, (std::vector<std::string>{"none", "list", "rec"}));
}

// Two of the cases show the order of the checks. 70000 brackets are over the 65536 byte limit, so
// the size is reported; 60000 fit, and although they are not closed the reason is the list, so the
// kind of the outermost value is told before the text is read to its end.
TEST(RemoteSettingsBody, RefusesWhatIsNotOneObjectAndChangesNothing) {
    const struct {
        std::string body;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"not json", "not JSON"},
        {R"({"a": 1)", "not JSON"},
        {R"({"a": 1} trailing)", "not JSON"},
        {"[1, 2]", "expected a JSON object, got a list"},
        {"\"text\"", "got a single value"},
        {"42", "got a single value"},
        {"{\"a\": \"\xff\"}", "not JSON"},
        {std::string(70000, '['), "larger than 65536 bytes"},
        {std::string(60000, '['), "expected a JSON object, got a list"},
    };
    for (const auto& c : cases) {
        // The map starts with an entry of its own, so a parser that cleared it or wrote members as
        // it went would show: {"a": 1 breaks off after a good member, and writing "a" early would
        // make the size 2.
        RS::Values v{{"kept", 1}};
        std::string why;
        EXPECT_FALSE(RS::ParseBody(c.body, v, why)) << c.body.substr(0, 40);
        EXPECT_NE(why.find(c.why), std::string::npos) << c.body.substr(0, 40) << ": " << why;
        EXPECT_EQ(v.size(), 1u);
    }
    // Deep nesting inside a member is only counted through.
    RS::Values v;
    std::string why;
    // 30000 opening and 30000 closing brackets with 18 bytes around them make 60018 bytes, within
    // the size limit. A parser that called itself for each level would need 30000 stack frames
    // here; the member is left out as a list and only "a" remains.
    std::string deep =
        "{\"deep\": " + std::string(30000, '[') + std::string(30000, ']') + ", \"a\": 1}";
    ASSERT_TRUE(RS::ParseBody(deep, v, why)) << why;
    EXPECT_EQ(v.size(), 1u);
}

namespace {

// An HTTP client whose answers the test gives by hand.
struct FakeClient : HttpClient {
    std::vector<std::string> urls;
    std::shared_ptr<HttpRequest> last;
    // Hands out an unfinished request and keeps a share of it, so the test can finish it later
    // while the code under test holds the same object. A new fetch replaces the kept one, so
    // Answer concerns the newest fetch.
    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits&) override {
        urls.push_back(url);
        return last = std::make_shared<HttpRequest>();
    }
};

struct Completion {
    bool fromServer, changed;
    int status;
    bool operator==(const Completion&) const = default;
};

// Plays launches of the game against one cache file. Start may be called again in a test to act as
// the next launch: the scene, the handler and the file stay, and seen keeps growing, so later
// checks look at its last entry.
struct RemoteSettingsTest : ::testing::Test {
    Scene scene;  // gives the frame count
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    std::vector<Completion> seen;
    int handler = 0;
    fs::path dir;
    std::string cache;
    const std::string url = "https://settings.example/ringfall.json";

    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "ringfall-remote-XXXXXX").string();
        dir = mkdtemp(t.data());
        cache = (dir / "remote_settings.json").string();
        handler = RS::AddCompletedHandler(scene.services(), [this](bool s, bool c, int st) {
            seen.push_back({s, c, st});
        });
    }
    void TearDown() override { fs::remove_all(dir); }
    void Start(const std::string& address) {
        RS::Start(scene.services(), client, {address, cache, {}}, scene.frameCount());
    }
    // Needs a Start that really fetched, since last is null until the first Get. It only finishes
    // the request; the handler hears of it from Poll in a later Frame.
    void Answer(int status, const std::string& body, const std::string& error = "") {
        client->last->Finish(status, body, error);
    }
    // The scene's frame comes first because it moves the frame count on; polled with the count of
    // the start, the answer would be held back.
    void Frame() {
        scene.Frame(0.016f, 0.016f);
        RS::Poll(scene.services(), scene.frameCount());
    }
};

}  // namespace

TEST_F(RemoteSettingsTest, TypedReadsGiveTheDefaultForAbsentOrOtherTypes) {
    // Puts the values in force without a fetch or a cache. The default 9 differs from every stored
    // value, so a 9 can only be the default.
    RS::SetValues(scene.services(), {{"i", 3}, {"f", 0.25f}, {"b", true}, {"s", std::string("x")}});
    EXPECT_EQ(RS::GetInt(scene.services(), "i", 9), 3);
    EXPECT_EQ(RS::GetInt(scene.services(), "f", 9), 9) << "a float is not an int";
    EXPECT_EQ(RS::GetInt(scene.services(), "s", 9), 9);
    EXPECT_EQ(RS::GetInt(scene.services(), "absent", 9), 9);
    EXPECT_FLOAT_EQ(RS::GetFloat(scene.services(), "f", 9), 0.25f);
    EXPECT_FLOAT_EQ(RS::GetFloat(scene.services(), "i", 9), 3) << "a whole number reads as a float";
    EXPECT_FLOAT_EQ(RS::GetFloat(scene.services(), "b", 9), 9);
    EXPECT_EQ(RS::GetBool(scene.services(), "b", false), true);
    EXPECT_EQ(RS::GetBool(scene.services(), "i", false), false);
    EXPECT_EQ(RS::GetString(scene.services(), "s", "d"), "x");
    EXPECT_EQ(RS::GetString(scene.services(), "i", "d"), "d");
}

TEST_F(RemoteSettingsTest, AGoodAnswerArrivesInALaterFrameAndIsCached) {
    test::TraceCapture trace;
    Start(url);
    ASSERT_EQ(client->urls, (std::vector<std::string>{url}));
    Answer(200, R"({"inapp_rate_level_android": 3})");
    // The answer is already there, but the frame count has not moved since Start, so this Poll
    // must deliver nothing and leave the values alone.
    RS::Poll(scene.services(), scene.frameCount());
    EXPECT_TRUE(seen.empty()) << "not in the frame that started the fetch";
    EXPECT_EQ(RS::GetInt(scene.services(), "inapp_rate_level_android", 99), 99);
    Frame();
    EXPECT_EQ(seen, (std::vector<Completion>{{true, true, 200}}));
    EXPECT_EQ(RS::GetInt(scene.services(), "inapp_rate_level_android", 99), 3);
    ASSERT_EQ(trace.Of("remote").size(), 1u);
    EXPECT_EQ(trace.Of("remote")[0].dump(), R"({"status":200,"changed":true,"fromServer":true})");
    Frame();
    EXPECT_EQ(seen.size(), 1u) << "once";

    // The next launch starts from the cache; the same answer again changes nothing.
    Start(url);
    EXPECT_EQ(RS::GetInt(scene.services(), "inapp_rate_level_android", 99), 3)
        << "from the cache, before any answer";
    Answer(200, R"({"inapp_rate_level_android": 3})");
    Frame();
    // The server did answer, so the first flag is true; the second is false because the 3 it sent
    // equals the 3 already loaded from the cache.
    EXPECT_EQ(seen.back(), (Completion{true, false, 200}));
}

TEST_F(RemoteSettingsTest, FailedAnswersLeaveTheValuesInForce) {
    Start(url);
    Answer(200, R"({"ad_banner_show_level": 5, "url_instargam": "https://a.io/"})");
    Frame();
    const struct {
        const char* what;
        int status;
        std::string body, error;
    } cases[] = {
        {"no connection", 0, "", "Could not connect"},
        {"a timeout", 0, "", "no answer within 5000 ms"},
        {"a server error", 500, R"({"ad_banner_show_level": 1})", ""},
        {"not modified", 304, "", ""},
        {"too large", 200, "", "the answer is larger than 65536 bytes"},
        {"not JSON", 200, "<html>", ""},
        {"not an object", 200, "[1]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(url);  // a launch without a usable answer: from the cache
        Answer(c.status, c.body, c.error);
        Frame();
        // The status is passed on even when the answer is refused: three of the cases report 200
        // with fromServer false, so the status alone does not mean success.
        EXPECT_EQ(seen.back(), (Completion{false, false, c.status}));
        EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 5);
        EXPECT_EQ(RS::GetString(scene.services(), "url_instargam", ""), "https://a.io/");
    }
    // A value of the wrong type reads as its default and leaves the others alone.
    Start(url);
    // The type is not held against the earlier one: the text "5" is taken and counts as a change,
    // and GetInt then finds no int and gives 10 while the new address is used.
    Answer(200, R"({"ad_banner_show_level": "5", "url_instargam": "https://b.io/"})");
    Frame();
    EXPECT_EQ(seen.back(), (Completion{true, true, 200}));
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 10);
    EXPECT_EQ(RS::GetString(scene.services(), "url_instargam", ""), "https://b.io/");
}

TEST_F(RemoteSettingsTest, ACacheNestedBeyondTheLimitIsIgnoredNotWrittenOutAgain) {
    // About 400000 bytes, far under the 4 MiB limit for text files, and stored with the right
    // address, so neither size nor server can be the reason for the refusal; only the depth is.
    std::string deep = std::string(200000, '[') + std::string(200000, ']');
    ASSERT_TRUE(
        Resources::WriteTextFile(cache, R"({"url": ")" + url + R"(", "values": )" + deep + "}"));
    std::vector<std::string> warnings;
    int sub = Log::Subscribe([&](Log::Level, const std::string& m) { warnings.push_back(m); });
    Start(url);
    Log::Unsubscribe(sub);
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 10);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ignoring the cache " + cache + ": line 1, column"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("nested deeper than 128 levels"), std::string::npos) << warnings[0];
}

TEST_F(RemoteSettingsTest, NoAddressNoFetchAndAnotherServersCacheIsNotUsed) {
    Start(url);
    Answer(200, R"({"ad_banner_show_level": 5})");
    Frame();
    // The cache of the first launch still holds 5, yet without an address it is not used and Get
    // is not called.
    RS::Start(scene.services(), client, {"", cache, {}}, scene.frameCount());
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 10)
        << "no address: defaults";
    EXPECT_EQ(client->urls.size(), 1u);
    Frame();
    EXPECT_EQ(seen.size(), 1u) << "and no completion";

    // The cache keeps the address its values came from, and this one differs, so the 5 is passed
    // over. The fetch itself goes out and is the second in urls.
    Start("https://other.example/s.json");
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 10)
        << "a cache of another server's answer";

    std::vector<std::string> warnings;
    int sub = Log::Subscribe([&](Log::Level, const std::string& m) { warnings.push_back(m); });
    Start("ftp://settings.example/s.json");
    EXPECT_EQ(client->urls.size(), 2u) << "not a web address: no fetch";
    ASSERT_TRUE(Resources::WriteTextFile(cache, "{broken"));
    Start(url);
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 10);
    Log::Unsubscribe(sub);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("not fetching \"ftp://settings.example/s.json\""), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("ignoring the cache"), std::string::npos) << warnings[1];
}

// The cache where others planted things: a link at the old temporary name pointing at the
// saved progress, a file too large to read, a pipe in its place. The progress stays whole,
// nothing waits, and a cache that cannot be used is said once, on the terminal (a notice).
TEST_F(RemoteSettingsTest, TheCacheNeverWritesThroughWhatWasPlantedBesideIt) {
    const std::string store = (dir / "prefs.db").string();
    ASSERT_TRUE(Resources::WriteTextFile(store, "saved progress"));
    fs::create_symlink(store, cache + ".tmp");
    Start(url);
    Answer(200, R"({"ad_banner_show_level": 5})");
    Frame();
    EXPECT_EQ(Resources::ReadTextFile(store), "saved progress");
    EXPECT_NE(Resources::ReadTextFile(cache).value_or("").find("ad_banner_show_level"),
              std::string::npos);

    std::vector<std::string> notices;
    int sub = Log::Subscribe([&](Log::Level l, const std::string& m) {
        if (l == Log::Level::Notice) notices.push_back(m);
    });
    ASSERT_TRUE(
        Resources::WriteTextFile(cache, std::string(Resources::kMaxTextFileBytes + 1, ' ')));
    Start(url);
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 10);
    // mkfifo fails when the name is taken, so the large file goes first. The pipe has no other
    // end, so an open that waited for one would hang the test here.
    fs::remove(cache);
    ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
    Start(url);
    Answer(200, R"({"ad_banner_show_level": 6})");
    Frame();
    EXPECT_EQ(RS::GetInt(scene.services(), "ad_banner_show_level", 10), 6)
        << "the answer is used all the same";
    Log::Unsubscribe(sub);
    // One for the large file and two for the pipe, which is met once when Start reads the cache
    // and once more when the answer is to be stored.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], "remote settings: ignoring the cache " + cache +
                              ": larger than the limit of 4 MiB; the game starts from the "
                              "default settings");
    EXPECT_EQ(notices[1], "remote settings: ignoring the cache " + cache +
                              ": not a regular file; the game starts from the default settings");
    EXPECT_EQ(notices[2], "remote settings: cannot write the cache " + cache +
                              ": not a regular file (a named pipe)");
    EXPECT_EQ(Resources::ReadTextFile(store), "saved progress");
}
