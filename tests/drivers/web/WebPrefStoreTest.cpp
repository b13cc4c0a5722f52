/*
 * Checks a preference store that keeps typed values in memory and saves them as one JSON text
 * under a single storage key. Opening a second store on the same shelf plays the part of the next
 * session, so what it returns shows what was really saved. Other tests put damaged text on the
 * shelf or make reads and writes fail, then check which values survive, what is logged and whether
 * the stored text is left alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>

#include "core/Log.h"
#include "drivers/web/FakeStorage.h"
#include "drivers/web/WebPrefStore.h"

using namespace rf;
using rf::test::FakeStorage;
using rf::test::Shelf;
using rf::web::WebPrefStore;

namespace {

constexpr const char* kKey = "ringfall.prefs";

struct WebPrefsTest : ::testing::Test {
    Shelf shelf;
    std::vector<std::pair<Log::Level, std::string>> logged;
    // Comes after the list it fills, so the list exists before the first message can arrive.
    int sub =
        Log::Subscribe([this](Log::Level l, const std::string& m) { logged.emplace_back(l, m); });
    ~WebPrefsTest() override { Log::Unsubscribe(sub); }

    // Each call starts a new session: the store owns its storage object, but that object only
    // refers to the shelf, which outlives it.
    std::unique_ptr<WebPrefStore> Open() {
        return std::make_unique<WebPrefStore>(std::make_unique<FakeStorage>(shelf), kKey);
    }
    // Counts messages of exactly this level that contain the part anywhere; each match adds 1.
    int Logged(Log::Level level, const std::string& part) const {
        int n = 0;
        for (auto& [l, m] : logged) n += l == level && m.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(WebPrefsTest, ValuesComeBackWithTheirTypesInTheNextSession) {
    {
        // The inner scope destroys this store before the next one opens, as a page that closes
        // would.
        auto store = Open();
        store->SetInt("curr_level", 7);
        store->SetInt("low", INT_MIN);
        store->SetFloat("init_ads_delay", 0.1f);
        store->SetFloat("whole", 2.0f);  // an integral float must stay a float
        store->SetString("first_start_day", "Thursday, 24 \"December\" 2026 \xe2\x9c\x93");
        store->SetString("empty", "");
        store->Flush();
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("curr_level", 1), 7);
    EXPECT_EQ(store->GetInt("low", 0), INT_MIN);
    // Compared exactly: the float must come back from its JSON text with no rounding difference.
    EXPECT_EQ(store->GetFloat("init_ads_delay", 1), 0.1f);
    EXPECT_EQ(store->GetFloat("whole", 0), 2.0f);
    EXPECT_EQ(store->GetInt("whole", -5), -5) << "a float read as an int gives the default";
    EXPECT_EQ(store->GetString("first_start_day", ""),
              "Thursday, 24 \"December\" 2026 \xe2\x9c\x93");
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_FALSE(store->HasKey("scores"));
    EXPECT_EQ(store->GetString("curr_level", "d"), "d");
    EXPECT_TRUE(store->saved());
}

TEST_F(WebPrefsTest, WritesOnlyAtFlushAndOnlyWhenSomethingChanged) {
    auto store = Open();
    store->SetInt("scores", 3);
    EXPECT_EQ(shelf.writes, 0);
    EXPECT_FALSE(store->saved());
    store->Flush();
    store->Flush();
    EXPECT_EQ(shelf.writes, 1);
    // Removing an absent key must not mark the set as changed, or the next flush would write
    // again.
    store->DeleteKey("absent");
    store->Flush();
    EXPECT_EQ(shelf.writes, 1) << "deleting a missing key changes nothing";
    store->DeleteKey("scores");
    store->Flush();
    EXPECT_EQ(shelf.writes, 2);
    EXPECT_FALSE(Open()->HasKey("scores"));
}

TEST_F(WebPrefsTest, ClosingFlushes) {
    // The temporary store is destroyed at the end of this statement, and that alone must save the
    // value; there is no Flush call.
    Open()->SetInt("best_scores", 41);
    EXPECT_EQ(Open()->GetInt("best_scores", 0), 41);
}

TEST_F(WebPrefsTest, StoredMembersOfTheWrongKindAreDroppedAndTheRestKept) {
    // "a" and "b" sit on the limits of a 32-bit int and are kept; "c" and "d" are one past them
    // and are dropped, not wrapped or turned into floats. 1e39 is a valid double but beyond the
    // largest float, about 3.4e38. With the boolean, null, array and object, c to i make the seven
    // dropped.
    shelf.items[kKey] = R"({"a": 2147483647, "b": -2147483648, "c": 2147483648, "d": -2147483649,
        "e": true, "f": null, "g": [1], "h": {"x": 1}, "i": 1e39, "j": 0.25, "k": "text"})";
    auto store = Open();
    EXPECT_EQ(store->GetInt("a", 0), INT_MAX);
    EXPECT_EQ(store->GetInt("b", 0), INT_MIN);
    EXPECT_EQ(store->GetFloat("j", 0), 0.25f);
    EXPECT_EQ(store->GetString("k", ""), "text");
    for (const char* dropped : {"c", "d", "e", "f", "g", "h", "i"})
        EXPECT_FALSE(store->HasKey(dropped)) << dropped;
    EXPECT_EQ(Logged(Log::Level::Notice, "dropped 7 stored value(s)"), 1);
}

// Read member by member: one value the JSON reader cannot take (a number beyond a double,
// which made the whole set unreadable before) costs only itself; a set that breaks off keeps
// the members before the break, and goes aside whole.
TEST_F(WebPrefsTest, OneUnreadableValueCostsOnlyItself) {
    // The fourth text is 48 characters long, so column 49 is just past its end. Its "scores" is
    // not kept, since no comma or brace follows the 1, which leaves two values. In the second text
    // the bad number nested in "deep" costs that whole member, so "x" and "deep" make two dropped.
    // A broken key ends the reading: "best_scores" after it is lost too.
    struct Case {
        const char* text;
        std::map<std::string, int> kept;
        const char* warning;  // the one warning's end, or ""
        const char* error;    // the one error's part, or ""
    } cases[] = {
        {R"({"curr_level":7,"x":1e400})",
         {{"curr_level", 7}},
         "(first: \"x\": malformed JSON: number overflow parsing \"1e400\")",
         ""},
        {R"({"x": -1e99999, "curr_level": 7, "best_scores": 45, "deep": [[[{"a": 1e400}]]]})",
         {{"curr_level", 7}, {"best_scores", 45}},
         "dropped 2 stored value(s)",
         ""},
        {R"({"curr_level": 7, "s": "a \" } , { string", "best_scores": 45})",
         {{"curr_level", 7}, {"best_scores", 45}},
         "",
         ""},
        {R"({"curr_level": 7, "best_scores": 45, "scores": 1)",
         {{"curr_level", 7}, {"best_scores", 45}},
         "",
         "(line 1, column 49: the text ends inside the object); kept aside as "
         "\"ringfall.prefs.corrupt\", keeping the 2 value(s) read before that"},
        {R"({"curr_level": 7, "best_scores": 45, "x": [1, 2)",
         {{"curr_level", 7}, {"best_scores", 45}},
         "",
         "the text ends inside a value"},
        {R"({"curr_level": 7, "\uZZZZ": 1, "best_scores": 45})",
         {{"curr_level", 7}},
         "",
         "a key that is not a JSON string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Replaces the whole map, so a ".corrupt" copy from the case before cannot satisfy this
        // one.
        shelf.items = {{kKey, c.text}};
        logged.clear();
        auto store = Open();
        // "s" is left out of the absence check because the third text holds it as a valid string,
        // which the int map of kept values cannot express.
        for (const char* key : {"curr_level", "best_scores", "scores", "x", "s"}) {
            auto it = c.kept.find(key);
            if (it != c.kept.end())
                EXPECT_EQ(store->GetInt(key, -1), it->second) << key;
            else if (std::string(key) != "s")
                EXPECT_FALSE(store->HasKey(key)) << key;
        }
        // An empty expected text means that no such message may appear at all; its first character
        // is then the terminating zero.
        EXPECT_EQ(Logged(Log::Level::Notice, "preferences: dropped"), *c.warning ? 1 : 0);
        if (*c.warning) EXPECT_EQ(Logged(Log::Level::Notice, c.warning), 1);
        EXPECT_EQ(Logged(Log::Level::Error, "preferences:"), *c.error ? 1 : 0);
        if (*c.error) {
            EXPECT_EQ(Logged(Log::Level::Error, c.error), 1);
            EXPECT_EQ(shelf.items[std::string(kKey) + ".corrupt"], c.text);
        }
    }
}

TEST_F(WebPrefsTest, TextThatIsNoObjectIsKeptAsideAndTheGameStartsFromDefaults) {
    // The first text breaks off inside its first member, so nothing can be saved from it and it is
    // treated like text that is no object.
    for (const char* text : {"{\"curr_level\": 3", "not json", "[1, 2]", "12", ""}) {
        SCOPED_TRACE(text);
        shelf.items = {{kKey, text}};
        logged.clear();
        auto store = Open();
        EXPECT_FALSE(store->HasKey("curr_level"));
        EXPECT_EQ(shelf.items[std::string(kKey) + ".corrupt"], text);
        EXPECT_EQ(Logged(Log::Level::Error, "does not hold a JSON object"), 1);
        store->SetInt("curr_level", 2);
        store->Flush();
        EXPECT_EQ(Open()->GetInt("curr_level", 1), 2);
    }
}

TEST_F(WebPrefsTest, RefusedWritesKeepTheValuesAndAreLoggedOncePerKind) {
    auto store = Open();
    shelf.writeError = "QuotaExceededError: The quota has been exceeded.";
    for (int level = 2; level <= 4; ++level) {
        store->SetInt("curr_level", level);
        store->Flush();
        EXPECT_EQ(store->GetInt("curr_level", 1), level) << "the game goes on with what it set";
    }
    // Same error name with a different detail: it must count as the same kind, so four refused
    // flushes still give one log line.
    shelf.writeError = "QuotaExceededError: another detail";
    store->SetInt("scores", 9);
    store->Flush();
    EXPECT_EQ(Logged(Log::Level::Error, "QuotaExceededError"), 1);
    shelf.writeError = "SecurityError: The operation is insecure.";
    store->Flush();
    EXPECT_EQ(Logged(Log::Level::Error, "SecurityError"), 1);
    EXPECT_FALSE(store->saved());
    EXPECT_EQ(shelf.writes, 0);

    shelf.writeError.clear();
    // Nothing was set since the last refusal; the flush still writes because refused values remain
    // pending.
    store->Flush();
    EXPECT_TRUE(store->saved());
    EXPECT_EQ(Logged(Log::Level::Info, "saved again"), 1);
    auto next = Open();
    // 4 is the last level the loop set, though each of its flushes was refused.
    EXPECT_EQ(next->GetInt("curr_level", 1), 4);
    EXPECT_EQ(next->GetInt("scores", 0), 9);
}

TEST_F(WebPrefsTest, AnUnreadableStoredSetIsNeverWrittenOver) {
    shelf.items[kKey] = R"({"curr_level": 12, "best_scores": 80})";
    shelf.readError = "SecurityError: access denied";
    auto store = Open();
    EXPECT_EQ(store->GetInt("curr_level", 1), 1);
    store->SetInt("scores", 5);
    // The stored set is still unknown here, so writing would replace level 12 and score 80 with
    // just "scores". The flush tries the read again and, when that fails, leaves the shelf
    // untouched.
    store->Flush();
    EXPECT_EQ(shelf.writes, 0);
    EXPECT_EQ(Logged(Log::Level::Error, "SecurityError"), 1)
        << "one line for the read and the retry";

    // Readable again: the stored set is merged under what this session wrote.
    shelf.readError.clear();
    store->SetInt("curr_level", 13);
    store->Flush();
    auto next = Open();
    // 13 set in this session wins over the stored 12, 80 comes from the shelf, and 5 was set while
    // reading still failed.
    EXPECT_EQ(next->GetInt("curr_level", 1), 13);
    EXPECT_EQ(next->GetInt("best_scores", 0), 80);
    EXPECT_EQ(next->GetInt("scores", 0), 5);
}

TEST_F(WebPrefsTest, ValuesWithoutAJsonFormStayInMemoryOnly) {
    auto store = Open();
    // JSON has no number for NaN or infinity, and its text must be valid UTF-8, which the bytes ff
    // and fe never are. The key below is invalid as well: c0 af is an overlong form.
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->SetFloat("inf", std::numeric_limits<float>::infinity());
    store->SetString("bytes", "\xff\xfe not utf-8");
    store->SetInt("key \xc0\xaf", 4);
    store->SetInt("curr_level", 3);
    store->Flush();
    // Values that cannot be stored do not count as unsaved, and they must not stop "curr_level"
    // from being written.
    EXPECT_TRUE(store->saved());
    EXPECT_TRUE(std::isinf(store->GetFloat("inf", 0)));
    EXPECT_EQ(store->GetString("bytes", ""), "\xff\xfe not utf-8");
    auto next = Open();
    EXPECT_FALSE(next->HasKey("nan"));
    EXPECT_FALSE(next->HasKey("inf"));
    EXPECT_FALSE(next->HasKey("bytes"));
    EXPECT_FALSE(next->HasKey("key \xc0\xaf"));
    EXPECT_EQ(next->GetInt("curr_level", 1), 3);
}

}  // namespace
