/*
 * Runs the data center against a store held in memory and a clock set by hand, so that both stored
 * values and time are under the tests' control. The fixture installs the store and the clock first
 * and only then asks for the instance, because creating it already reads the store and the date.
 * Tests then act in two ways: they call the data center and look at the recorded calls and values,
 * or change a value directly in the store and look at what the data center returns. The last test
 * needs no fixture and checks the date texts alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <typeinfo>
#include <variant>

#include "core/Log.h"
#include "platform/Prefs.h"
#include "platform/Services.h"
#include "state/GlobalDataCenter.h"

using namespace rf;

namespace {

// A store that keeps its values and writes down every call, so that tests see each read
// reach the store and each write followed by a flush.
class RecordingStore : public PrefStore {
public:
    // Calls in order, as "getInt key", "has key", "set key=value" and "flush". Tests clear it to
    // look at one step by itself.
    std::vector<std::string> calls;
    // The type last written is kept with the value, so reading a key as another type throws
    // instead of converting.
    std::map<std::string, std::variant<int, float, std::string>> values;

    int GetInt(const std::string& k, int def) override { return Get<int>("getInt", k, def); }
    float GetFloat(const std::string& k, float def) override {
        return Get<float>("getFloat", k, def);
    }
    std::string GetString(const std::string& k, const std::string& def) override {
        return Get<std::string>("getString", k, def);
    }
    void SetInt(const std::string& k, int v) override { Set(k, v, std::to_string(v)); }
    void SetFloat(const std::string& k, float v) override { Set(k, v, std::to_string(v)); }
    void SetString(const std::string& k, const std::string& v) override { Set(k, v, v); }
    bool HasKey(const std::string& k) override {
        calls.push_back("has " + k);
        return values.count(k) != 0;
    }
    // Deleting is not written down, unlike the other calls.
    void DeleteKey(const std::string& k) override { values.erase(k); }
    void Flush() override { calls.push_back("flush"); }

private:
    // Records the read even when the key is absent and the default is returned, so a value served
    // from a cache would show up as a missing call.
    template <class T>
    T Get(const char* what, const std::string& k, const T& def) {
        calls.push_back(std::string(what) + " " + k);
        auto it = values.find(k);
        return it == values.end() ? def : std::get<T>(it->second);
    }
    template <class T>
    void Set(const std::string& k, const T& v, const std::string& text) {
        calls.push_back("set " + k + "=" + text);
        values[k] = v;
    }
};

using Clock = GlobalDataCenter::Clock;

// Builds a time in the machine's own time zone, so the expected texts and day counts hold wherever
// the tests run. Years count from 1900 and months from 0 in std::tm, so May 2024 becomes 124 and
// 4.
Clock::time_point LocalTime(int y, int mon, int d, int h, int min, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether summer time applies on that date. A fixed 0
    // would put summer dates an hour off in zones that have it.
    tm.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&tm));
}

struct Data : ::testing::Test {
    Services run;
    // Declared after run because it refers to it. Members are destroyed in reverse order, so the
    // scope closes while the Services still exist.
    GlobalDataCenter::RunScope open{run};
    // A view into the store that run takes over in SetUp, kept for looking at its calls and
    // values. It must not be deleted here.
    RecordingStore* store = nullptr;
    Clock::time_point now = LocalTime(2024, 5, 14, 18, 3, 27);
    GlobalDataCenter* data = nullptr;

    void SetUp() override {
        auto s = std::make_unique<RecordingStore>();
        store = s.get();
        Prefs::Install(run, std::move(s));
        // The clock reads the member each time it is asked, so a test moves time by assigning to
        // now.
        GlobalDataCenter::SetClock([this] { return now; });
        data = GlobalDataCenter::Instance();  // made now: it reads the first launch day
        // Drops the calls made while the instance was created. The values stay, including the
        // first launch day.
        store->calls.clear();
    }
    // The clock function holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { GlobalDataCenter::SetClock(nullptr); }
    // Every set is followed at once by a flush.
    void ExpectFlushedWrites() {
        // Looks at the calls since the last clear. A set that is the last call fails as well,
        // because no flush can follow it; a list without any set passes.
        for (size_t i = 0; i < store->calls.size(); ++i)
            if (store->calls[i].rfind("set ", 0) == 0) {
                ASSERT_LT(i + 1, store->calls.size()) << store->calls[i] << " never flushed";
                EXPECT_EQ(store->calls[i + 1], "flush") << "after " << store->calls[i];
            }
    }
};

}  // namespace

TEST_F(Data, FreshInstallDefaults) {
    EXPECT_EQ(data->level(), 1);
    EXPECT_EQ(data->scores(), 0);
    EXPECT_EQ(data->bestScores(), 0);
    EXPECT_EQ(data->coins(), 100);
    EXPECT_EQ(data->adCounter(), 0);
    EXPECT_EQ(data->RewardedCount(), 0);
    EXPECT_FALSE(data->muteSFX());
    EXPECT_FALSE(data->muteVibro());
    EXPECT_EQ(data->GetParamFloat("init_ads_delay", 1), 1);
}

TEST_F(Data, PropertiesUseTheirKeysReadTheStoreEveryTimeAndFlushEveryWrite) {
    // The lambdas capture nothing, so they convert to plain function pointers and one table can
    // hold properties of different types. Flags are compared as 0 or 1.
    struct Case {
        const char* key;
        void (*write)(GlobalDataCenter&);
        int (*read)(GlobalDataCenter&);
        int stored;
    };
    const Case cases[] = {
        {"curr_level", [](GlobalDataCenter& d) { d.level(7); },
         [](GlobalDataCenter& d) { return d.level(); }, 7},
        {"scores", [](GlobalDataCenter& d) { d.scores(12); },
         [](GlobalDataCenter& d) { return d.scores(); }, 12},
        {"num_coins", [](GlobalDataCenter& d) { d.coins(5); },
         [](GlobalDataCenter& d) { return d.coins(); }, 5},
        {"ad_counter", [](GlobalDataCenter& d) { d.adCounter(3); },
         [](GlobalDataCenter& d) { return d.adCounter(); }, 3},
        {"rewarded_counter", [](GlobalDataCenter& d) { d.RewardedCount(2); },
         [](GlobalDataCenter& d) { return d.RewardedCount(); }, 2},
        {"sfx_mute", [](GlobalDataCenter& d) { d.muteSFX(true); },
         [](GlobalDataCenter& d) { return static_cast<int>(d.muteSFX()); }, 1},
        {"vibro_mute", [](GlobalDataCenter& d) { d.muteVibro(true); },
         [](GlobalDataCenter& d) { return static_cast<int>(d.muteVibro()); }, 1},
    };
    for (const Case& c : cases) {
        store->calls.clear();
        c.write(*data);
        EXPECT_EQ(std::get<int>(store->values.at(c.key)), c.stored) << c.key;
        ExpectFlushedWrites();
        // Changed behind the data center's back: the next read sees it.
        store->values[c.key] = c.stored == 1 ? 0 : 40;
        EXPECT_EQ(c.read(*data), c.stored == 1 ? 0 : 40) << c.key;
    }
    store->values["sfx_mute"] = 5;
    EXPECT_TRUE(data->muteSFX()) << "any non-zero flag reads as set";
    data->muteSFX(false);
    EXPECT_EQ(std::get<int>(store->values.at("sfx_mute")), 0);
}

TEST_F(Data, StoredValuesAreClampedToWhatTheGameCanHaveWritten) {
    struct Case {
        const char* key;
        int stored;
        int (*read)(GlobalDataCenter&);
        int expected;
    };
    auto level = [](GlobalDataCenter& d) { return d.level(); };
    auto scores = [](GlobalDataCenter& d) { return d.scores(); };
    auto best = [](GlobalDataCenter& d) { return d.bestScores(); };
    auto coins = [](GlobalDataCenter& d) { return d.coins(); };
    auto ads = [](GlobalDataCenter& d) { return d.adCounter(); };
    auto rewarded = [](GlobalDataCenter& d) { return d.RewardedCount(); };
    // Covers values beyond both ends of the allowed ranges, the upper limit itself and an ordinary
    // value, with what the getter must return for each.
    const Case cases[] = {
        {"curr_level", INT_MAX, level, 1'000'000},
        {"curr_level", 1'000'000, level, 1'000'000},
        {"curr_level", 0, level, 1},
        {"curr_level", -5, level, 1},
        {"curr_level", INT_MIN, level, 1},
        {"curr_level", 37, level, 37},
        {"scores", INT_MAX, scores, 1'000'000'000},
        {"scores", -1, scores, 0},
        {"best_scores", INT_MAX, best, 1'000'000'000},
        {"best_scores", INT_MIN, best, 0},
        {"num_coins", -100, coins, 0},
        {"ad_counter", -1, ads, 0},
        {"rewarded_counter", INT_MAX, rewarded, 1'000'000'000},
    };
    std::vector<std::string> warnings;
    int sub = Log::Subscribe([&](Log::Level, const std::string& m) { warnings.push_back(m); });
    for (const Case& c : cases) {
        store->values[c.key] = c.stored;
        EXPECT_EQ(c.read(*data), c.expected) << c.key << " " << c.stored;
        // The second read checks that the result is the same again; it must also add no second
        // warning, which the count below relies on.
        EXPECT_EQ(c.read(*data), c.expected) << c.key << " " << c.stored;
        EXPECT_EQ(std::get<int>(store->values[c.key]), c.stored) << "a read writes nothing";
    }
    // Done before the fatal check that follows. If that check returned early with the subscription
    // still open, the callback would refer to a vector that no longer exists.
    Log::Unsubscribe(sub);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("curr_level 2147483647 is outside 1..1000000"), std::string::npos)
        << warnings[0];
    // Of the 13 rows, two are within range, the levels 1000000 and 37, which leaves 11.
    EXPECT_EQ(warnings.size(), 11u) << "once for each value out of range, though read twice";

    // The next level after the highest does not overflow; out-of-range writes are clamped too.
    store->values["curr_level"] = INT_MAX;
    // The getter gives 1000000 for the stored INT_MAX, so the sum is 1000001 and the setter brings
    // it back to 1000000. Adding to the raw value would overflow.
    data->level(data->level() + 1);
    EXPECT_EQ(std::get<int>(store->values["curr_level"]), 1'000'000);
    data->level(-3);
    EXPECT_EQ(data->level(), 1);
    data->scores(INT_MAX);
    EXPECT_EQ(std::get<int>(store->values["scores"]), 1'000'000'000);
    store->values["best_scores"] = 5;
    data->bestScores(INT_MAX);
    EXPECT_EQ(data->bestScores(), 1'000'000'000);
}

TEST_F(Data, CountsAndTimersStopAtTheEndsOfInt) {
    store->values["wins"] = INT_MAX - 1;
    // Adding 5 to INT_MAX - 1 would pass the end of int, so the sum stops there; the same holds
    // downwards for -5.
    EXPECT_EQ(data->ParamIncInt("wins", 5), INT_MAX);
    store->values["wins"] = INT_MIN + 1;
    EXPECT_EQ(data->ParamIncInt("wins", -5), INT_MIN);
    // From May 2024 this is more than 75 years away, about 2.4 billion seconds, while an int holds
    // about 2.1 billion. The time left is cut to INT_MAX.
    store->values["timer_far"] = std::string("2100-01-01 00:00:00");
    EXPECT_EQ(data->GetTimer("far"), INT_MAX);
    store->values["timer_beyond"] = std::string("9999-12-31 23:59:59");
    EXPECT_EQ(data->GetTimer("beyond"), 0) << "past what the clock holds: read as ended";
    // Some 3.9 billion seconds back, beyond the lower end of int. The clock can hold this date, so
    // it is cut to INT_MIN rather than read as ended.
    store->values["timer_past"] = std::string("1900-01-01 00:00:00");
    EXPECT_EQ(data->GetTimer("past"), INT_MIN);
}

TEST_F(Data, BestScoreKeepsTheHigher) {
    data->bestScores(30);
    EXPECT_EQ(data->bestScores(), 30);
    store->calls.clear();
    // Neither an equal score nor a lower one may cause a write, although reads are allowed.
    data->bestScores(30);
    data->bestScores(12);
    for (auto& c : store->calls)
        EXPECT_EQ(c.rfind("set", 0), std::string::npos) << "nothing written: " << c;
    data->bestScores(31);
    EXPECT_EQ(data->bestScores(), 31);
    ExpectFlushedWrites();
}

TEST_F(Data, SpendCoins) {
    struct Case {
        int balance, need;
        bool ok;
        int after;
    };
    // The rows cover spending the exact balance, being one coin short, an ordinary purchase, a
    // price of zero, which succeeds, and a negative price, which is refused because subtracting it
    // would add coins.
    const Case cases[] = {{100, 100, true, 0},
                          {100, 101, false, 100},
                          {10, 3, true, 7},
                          {10, 0, true, 10},
                          {10, -5, false, 10}};
    for (const Case& c : cases) {
        data->coins(c.balance);
        EXPECT_EQ(data->SpendCoins(c.need), c.ok) << c.balance << " - " << c.need;
        EXPECT_EQ(data->coins(), c.after) << c.balance << " - " << c.need;
    }
    // The calls are not cleared in the loop, so this covers the writes of all five rows.
    ExpectFlushedWrites();
}

TEST_F(Data, FirstLaunchStoresTheDayAndCountsFromItsMidnight) {
    // SetUp has already stored a first day, so it is removed to let Load find none.
    store->values.clear();  // a fresh install
    now = LocalTime(2024, 3, 9, 23, 0);
    data->Load();
    ASSERT_TRUE(store->values.count("first_start_day"));
    EXPECT_EQ(std::get<std::string>(store->values["first_start_day"]), "Saturday, 09 March 2024");
    ExpectFlushedWrites();
    EXPECT_EQ(data->DaysFromStart(), 0);
    // Two hours after the launch, but 25 hours after the midnight that began its day, so one full
    // day has passed.
    now = LocalTime(2024, 3, 10, 1, 0);
    EXPECT_EQ(data->DaysFromStart(), 1);
    // One minute short of eight days from that midnight, which still counts as 7.
    now = LocalTime(2024, 3, 16, 23, 59);
    EXPECT_EQ(data->DaysFromStart(), 7);
    // A later launch keeps the stored day.
    store->calls.clear();
    data->Load();
    for (auto& c : store->calls) EXPECT_EQ(c.rfind("set", 0), std::string::npos) << c;
    EXPECT_EQ(data->DaysFromStart(), 7);
}

TEST_F(Data, UnreadableFirstDayIsKeptAndCountsFromToday) {
    // The stored text is left alone and the current day stands in for it, so the count is 0
    // instead of an error.
    store->values["first_start_day"] = std::string("someday");
    data->Load();
    EXPECT_EQ(std::get<std::string>(store->values["first_start_day"]), "someday");
    EXPECT_EQ(data->DaysFromStart(), 0);
}

TEST_F(Data, Timers) {
    EXPECT_EQ(data->GetTimer("bonus"), 0);
    EXPECT_FALSE(data->HasTimer("bonus"));
    data->SetTimer("bonus", 60);
    ExpectFlushedWrites();
    // The end time is stored, not the seconds left: 18:03:27 plus 60 seconds. The time left is
    // worked out at each read, so it falls as the clock moves.
    EXPECT_EQ(std::get<std::string>(store->values["timer_bonus"]), "2024-05-14 18:04:27");
    EXPECT_EQ(data->GetTimer("bonus"), 60);
    EXPECT_TRUE(data->HasTimer("bonus"));
    now += std::chrono::seconds(45);
    EXPECT_EQ(data->GetTimer("bonus"), 15);
    now += std::chrono::seconds(20);
    // 65 of the 60 seconds have passed. The remainder goes below zero while HasTimer turns false,
    // so a caller can still tell how long ago the timer ended.
    EXPECT_EQ(data->GetTimer("bonus"), -5);
    EXPECT_FALSE(data->HasTimer("bonus"));
    store->values["timer_bad"] = std::string("tomorrow");
    EXPECT_EQ(data->GetTimer("bad"), 0) << "unreadable text reads as ended";
}

TEST_F(Data, Params) {
    EXPECT_FALSE(data->HasParam("rateus_is_showed"));
    // An absent counter starts from 0, and the new total is both stored and returned, so the next
    // call continues from 3.
    EXPECT_EQ(data->ParamIncInt("wins", 3), 3);
    EXPECT_EQ(data->ParamIncInt("wins", 2), 5);
    data->SetParam("rateus_is_showed", 1);
    data->SetParam("init_ads_delay", 0.1f);
    data->SetParam("name", "ringfall");
    EXPECT_TRUE(data->HasParam("rateus_is_showed"));
    EXPECT_EQ(data->GetParamInt("rateus_is_showed", 0), 1);
    EXPECT_FLOAT_EQ(data->GetParamFloat("init_ads_delay", 1), 0.1f);
    EXPECT_EQ(data->GetParamStr("name", ""), "ringfall");
    EXPECT_EQ(data->GetParamStr("absent", "dflt"), "dflt");
    EXPECT_EQ(data->GetParamInt("quality_test", 0), 0);
    ExpectFlushedWrites();
}

TEST_F(Data, TempVarsLiveInMemoryWithTypedReads) {
    EXPECT_FALSE(data->HasTempVar("combo"));
    EXPECT_EQ(data->GetTempVarInt("combo", 4), 4);
    EXPECT_FALSE(data->GetTempVar("combo").has_value());
    data->SetTempVar("combo", 9);
    data->SetTempVar("speed", 1.5f);
    EXPECT_TRUE(data->HasTempVar("combo"));
    EXPECT_EQ(data->GetTempVarInt("combo", 0), 9);
    EXPECT_FLOAT_EQ(data->GetTempVarFloat("speed", 0), 1.5f);
    // Reads need the exact type that was set. An int is not converted to a float or the other way
    // round; the mismatch throws, and the default is used only when the name is absent.
    EXPECT_THROW(data->GetTempVarInt("speed", 0), std::bad_any_cast);
    EXPECT_THROW(data->GetTempVarFloat("combo", 0), std::bad_any_cast);
    data->SetTempVar("combo", 10);
    EXPECT_EQ(data->GetTempVarInt("combo", 0), 10);
    EXPECT_TRUE(store->values.empty() || !store->values.count("combo")) << "not stored";
}

TEST(GlobalDataCenterText, DatesReadBackToTheDayAndSecond) {
    auto t = LocalTime(2031, 12, 31, 23, 59, 58);
    Clock::time_point back;
    ASSERT_TRUE(GlobalDataCenter::ParseDateTime(GlobalDataCenter::FormatDateTime(t), back));
    EXPECT_EQ(back, t);
    ASSERT_TRUE(GlobalDataCenter::ParseLongDate(GlobalDataCenter::FormatLongDate(t), back));
    // The long date carries no time of day, so 23:59:58 comes back as midnight of the same day.
    EXPECT_EQ(back, LocalTime(2031, 12, 31, 0, 0));
    // The third-last text before the year limits has the right weekday for its date and is refused
    // for the words after it. The years 9999 and 1001 are well formed but lie outside what a clock
    // counting nanoseconds in 64 bits can hold, roughly 1677 to 2262.
    for (const char* bad : {"", "31/12/2031", "2031-12-31", "Wednesday, 31 December 2031 extra",
                            "Friday, 31 December 9999", "Monday, 01 January 1001"})
        EXPECT_FALSE(GlobalDataCenter::ParseLongDate(bad, back)) << bad;
    for (const char* bad : {"9999-12-31 23:59:59", "1500-01-01 00:00:00"})
        EXPECT_FALSE(GlobalDataCenter::ParseDateTime(bad, back)) << bad;
}
