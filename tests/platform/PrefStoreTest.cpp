// What every preference store does with its values (Prefs::Values): the memory store, the
// SQLite file's and the browser's give back each value with its type, the default for a key
// that is missing or of another type, and the same trace through Prefs::Get.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "core/Trace.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "drivers/web/FakeStorage.h"
#include "drivers/web/WebPrefStore.h"
#include "fixtures/PrefsFixture.h"
#include "platform/Prefs.h"
#include "platform/Services.h"

using namespace rf;
using namespace prefs_test;
using rf::test::FakeStorage;
using rf::test::Shelf;

namespace {

// Each store opened fresh: on a new file in fx's folder, or on an empty browser storage.
struct Backend {
    const char* name;
    // Both arguments are passed to every backend so that one signature fits all; the memory store
    // uses neither.
    std::function<std::unique_ptr<PrefStore>(PrefsFixture& fx, Shelf& shelf)> open;
};

class PrefStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    PrefsFixture fx;
    Shelf shelf;
    // Must stay below fx and shelf. Members are initialised in declaration order, and open uses
    // both; destruction runs in reverse, so the store goes before the things it was opened on.
    std::unique_ptr<PrefStore> store = GetParam().open(fx, shelf);
};

}  // namespace

TEST_P(PrefStoreTest, MissingKeysGiveTheDefault) {
    EXPECT_FALSE(store->HasKey("curr_level"));
    EXPECT_EQ(store->GetInt("curr_level", 1), 1);
    EXPECT_EQ(store->GetFloat("init_ads_delay", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("first_start_day", "none"), "none");
    // Without a default argument the result is the type's own empty value.
    EXPECT_EQ(store->GetInt("curr_level"), 0);
    EXPECT_EQ(store->GetString("first_start_day"), "");
    store->DeleteKey("curr_level");  // deleting what is not there is fine
    EXPECT_FALSE(store->HasKey("curr_level"));
}

TEST_P(PrefStoreTest, ValuesComeBackExactly) {
    const int ints[] = {0, 1, -1, INT_MIN, INT_MAX};
    for (int v : ints) {
        store->SetInt("i", v);
        // The default 7 is not among the values written, so a lost write cannot pass as a correct
        // read.
        EXPECT_EQ(store->GetInt("i", 7), v);
    }
    // These values break stores that go through short decimal text or lose the extremes: 0.1f has
    // no exact binary form, and the subnormal may be flushed to zero.
    const float floats[] = {0.1f,
                            -0.0f,
                            1e-40f /* subnormal */,
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            3.0f};
    for (float v : floats) {
        store->SetFloat("f", v);
        float got = store->GetFloat("f", 7);
        EXPECT_EQ(got, v);
        // -0.0f compares equal to 0.0f, so the sign needs its own check.
        EXPECT_EQ(std::signbit(got), std::signbit(v)) << v;
    }
    store->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    // NaN is unequal to itself, so it can't go through the equality check in the loop.
    EXPECT_TRUE(std::isnan(store->GetFloat("f", 7)));

    // The explicit length of 10 keeps the bytes after the NUL, where a plain literal would end at
    // "nul". The quotes and SQL text must come back as data, and the last entry shows that bytes
    // which are not valid UTF-8 must survive too.
    const std::string strings[] = {
        "",
        "Monday, 5 June 2023",
        "it's \"quoted\"'); DROP TABLE prefs; --",
        "ünïcødé ✓ 中文",
        std::string("nul\0inside", 10),
        std::string(100000, 'x'),
        "\xff\xfe not utf-8",
    };
    for (const std::string& v : strings) {
        store->SetString("s", v);
        EXPECT_EQ(store->GetString("s", "default"), v);
    }
    store->SetInt("it's a \"key\"; --", 5);
    EXPECT_EQ(store->GetInt("it's a \"key\"; --"), 5);
    EXPECT_FALSE(store->HasKey("It's a \"key\"; --")) << "keys are case-sensitive";
}

TEST_P(PrefStoreTest, ReadingAKeyAsAnotherTypeGivesTheDefault) {
    store->SetInt("scores", 12);
    EXPECT_TRUE(store->HasKey("scores"));
    // The stored 12 is not converted to 12.0f or "12"; a mismatch of type counts as a missing
    // value. The int read afterwards shows that these failed reads leave the entry alone.
    EXPECT_EQ(store->GetFloat("scores", -1), -1);
    EXPECT_EQ(store->GetString("scores", "d"), "d");
    EXPECT_EQ(store->GetInt("scores", -1), 12);

    store->SetString("scores", "7");  // a write of another type replaces value and type
    // The text "7" would parse as a number, yet it is not read as one.
    EXPECT_EQ(store->GetInt("scores", -1), -1);
    EXPECT_EQ(store->GetString("scores"), "7");

    store->SetFloat("scores", 2.5f);
    EXPECT_EQ(store->GetString("scores", "d"), "d");
    EXPECT_EQ(store->GetFloat("scores"), 2.5f);
}

TEST_P(PrefStoreTest, DeleteRemovesTheKey) {
    store->SetInt("a", 1);
    store->SetString("b", "keep");
    store->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 9), 9);
    EXPECT_EQ(store->GetString("b"), "keep");
    // A deleted key can be written again and behaves like a new one.
    store->SetInt("a", 2);
    EXPECT_EQ(store->GetInt("a"), 2);
}

namespace {
// Collect is passed to the sink as a plain function and cannot capture a test's state, so the
// events go into a global. It outlives a single test, which is why the test clears it first.
std::vector<std::string> g_events;
void Collect(const char* ev, const Json& fields) {
    g_events.push_back(std::string(ev) + " " + fields.dump());
}
}  // namespace

TEST_P(PrefStoreTest, WritesThroughPrefsAreTraced) {
    g_events.clear();
    Services run;
    // The fixture's store is empty after this move, so the rest of the test goes through the
    // reference from Prefs::Get.
    Prefs::Install(run, std::move(store));
    Trace::SetSink(&Collect);
    PrefStore& p = Prefs::Get(run);
    p.SetInt("curr_level", 3);
    p.SetFloat("init_ads_delay", 0.5f);
    p.SetString("first_start_day", "Monday");
    p.DeleteKey("curr_level");
    p.Flush();
    EXPECT_EQ(p.GetString("first_start_day"), "Monday");  // reads are not traced
    EXPECT_FALSE(p.HasKey("curr_level"));
    // The sink is removed before the store is replaced, so nothing after this point adds to
    // g_events.
    Trace::SetSink(nullptr);
    Prefs::Install(run, nullptr);
    EXPECT_FALSE(Prefs::Get(run).HasKey("first_start_day"))
        << "a fresh memory store after Install(nullptr)";
    // Four writes give four events in call order. A deletion is traced as a null value, and Flush
    // adds no event.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            R"(pref {"key":"curr_level","value":3})",
                            R"(pref {"key":"init_ads_delay","value":0.5})",
                            R"(pref {"key":"first_start_day","value":"Monday"})",
                            R"(pref {"key":"curr_level","value":null})",
                        }));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Backends, PrefStoreTest,
    ::testing::Values(Backend{"memory",
                              [](PrefsFixture&, Shelf&) { return Prefs::CreateMemoryStore(); }},
                      Backend{"sqlite", [](PrefsFixture& fx,
                                           Shelf&) { return Prefs::CreateSqliteStore(fx.db()); }},
                      Backend{"web",
                              [](PrefsFixture&, Shelf& shelf) -> std::unique_ptr<PrefStore> {
                                  return std::make_unique<web::WebPrefStore>(
                                      std::make_unique<FakeStorage>(shelf), "ringfall.prefs");
                              }}),
    [](const auto& info) { return std::string(info.param.name); });
