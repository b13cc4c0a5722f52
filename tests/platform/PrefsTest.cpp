/*
 * Runs one set of tests against both the memory store and the SQLite store, then checks what the
 * SQLite store does with its file. The shared tests get their store from a Backend parameter,
 * while the later ones open a store on a path in a temporary folder and look at the file through a
 * second connection or as raw bytes. Two outcomes of a bad start are told apart: an unreadable
 * file is moved aside with a warning and a new one begun, while a locked file or unusable folder
 * gives a memory store and an error. In each test the fixture outlives the stores opened in its
 * folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Trace.h"
#include "platform/sqlite/SqlitePrefStore.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, and the log lines said meanwhile.
struct PrefsFixture {
    fs::path dir;
    std::vector<std::pair<Log::Level, std::string>> logged;
    int sub = 0;

    PrefsFixture() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string that it
        // can turn into the folder's real name.
        std::string tmpl = (fs::temp_directory_path() / "ringfall-prefs-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // The callback keeps this fixture's address, so the fixture must stay where it is until
        // the destructor unsubscribes.
        sub = Log::Subscribe([this](Log::Level l, const std::string& m) { logged.emplace_back(l, m); });
    }
    ~PrefsFixture() {
        Log::Unsubscribe(sub);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string db() const { return (dir / "prefs.db").string(); }
    bool LoggedAt(Log::Level level, const std::string& part) const {
        for (auto& [l, m] : logged)
            if (l == level && m.find(part) != std::string::npos) return true;
        return false;
    }
    // Files in the folder whose name starts with prefix.
    std::vector<fs::path> Named(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        // Directory iteration has no set order. Sorting puts a file ahead of its own "-wal"
        // companion, because the shorter name is a prefix of the longer.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A second connection to the file, as another program (or the next launch) would open it.
struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~RawDb() { sqlite3_close(db); }
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    std::string Text(const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            int rc = sqlite3_step(st);
            out = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                      ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                      : (rc == SQLITE_DONE ? "<none>" : "<error>");
        }
        // The text was copied into out before this, since finalizing frees SQLite's buffer. An
        // unfinalized statement would also keep sqlite3_close from closing the connection.
        sqlite3_finalize(st);
        return out;
    }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Backend {
    const char* name;
    std::function<std::unique_ptr<PrefStore>(const std::string& path)> open;
};

class PrefStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    // Declared before store, so the folder exists when the store opens and the store is destroyed
    // before the folder is removed.
    PrefsFixture fx;
    std::unique_ptr<PrefStore> store = GetParam().open(fx.db());
};

}  // namespace

TEST_P(PrefStoreTest, MissingKeysGiveTheDefault) {
    EXPECT_FALSE(store->HasKey("curr_level"));
    EXPECT_EQ(store->GetInt("curr_level", 1), 1);
    EXPECT_EQ(store->GetFloat("init_ads_delay", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("first_start_day", "none"), "none");
    EXPECT_EQ(store->GetInt("curr_level"), 0);
    EXPECT_EQ(store->GetString("first_start_day"), "");
    store->DeleteKey("curr_level");  // deleting what is not there is fine
    EXPECT_FALSE(store->HasKey("curr_level"));
}

TEST_P(PrefStoreTest, ValuesComeBackExactly) {
    const int ints[] = {0, 1, -1, INT_MIN, INT_MAX};
    // The default passed to the reads below, 7, is not among the values written, so a lost value
    // cannot pass for a stored one.
    for (int v : ints) {
        store->SetInt("i", v);
        EXPECT_EQ(store->GetInt("i", 7), v);
    }
    const float floats[] = {0.1f, -0.0f, 1e-40f /* subnormal */, std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(), 3.0f};
    for (float v : floats) {
        store->SetFloat("f", v);
        float got = store->GetFloat("f", 7);
        EXPECT_EQ(got, v);
        // -0.0f equals 0.0f, so the comparison above would miss a lost sign; the sign bit shows
        // it.
        EXPECT_EQ(std::signbit(got), std::signbit(v)) << v;
    }
    store->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    // NaN is unequal even to itself, so it needs isnan; falling back to the default 7 would fail
    // here.
    EXPECT_TRUE(std::isnan(store->GetFloat("f", 7)));

    // The string with a NUL inside is built with its length, 10, because the plain constructor
    // would stop after "nul". The empty string must come back as a stored value, not as "default".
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
    // A stored int is not converted: 12 read as a float gives the default -1, not 12.0.
    EXPECT_EQ(store->GetFloat("scores", -1), -1);
    EXPECT_EQ(store->GetString("scores", "d"), "d");
    EXPECT_EQ(store->GetInt("scores", -1), 12);

    store->SetString("scores", "7");  // a write of another type replaces value and type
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
    store->SetInt("a", 2);
    EXPECT_EQ(store->GetInt("a"), 2);
}

namespace {
// At namespace scope because Collect is a plain function with no object to hold its results.
std::vector<std::string> g_events;
void Collect(const char* ev, const Json& fields) { g_events.push_back(std::string(ev) + " " + fields.dump()); }
}  // namespace

TEST_P(PrefStoreTest, WritesThroughPrefsAreTraced) {
    g_events.clear();
    // Prefs takes over the store here, so the fixture's own pointer is empty and the rest of the
    // test goes through Prefs::Get().
    Prefs::Install(std::move(store));
    Trace::SetSink(&Collect);
    PrefStore& p = Prefs::Get();
    p.SetInt("curr_level", 3);
    p.SetFloat("init_ads_delay", 0.5f);
    p.SetString("first_start_day", "Monday");
    p.DeleteKey("curr_level");
    p.Flush();
    EXPECT_EQ(p.GetString("first_start_day"), "Monday");  // reads are not traced
    EXPECT_FALSE(p.HasKey("curr_level"));
    Trace::SetSink(nullptr);
    // Replaces the store under test while the fixture's folder still exists, and leaves no keys
    // behind for later tests.
    Prefs::Install(nullptr);
    EXPECT_FALSE(Prefs::Get().HasKey("first_start_day")) << "a fresh memory store after Install(nullptr)";
    // Five calls changed or flushed the store, but four events are expected: a delete is traced as
    // a null value and Flush leaves no event.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            R"(pref {"key":"curr_level","value":3})",
                            R"(pref {"key":"init_ads_delay","value":0.5})",
                            R"(pref {"key":"first_start_day","value":"Monday"})",
                            R"(pref {"key":"curr_level","value":null})",
                        }));
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefStoreTest,
                         ::testing::Values(Backend{"memory", [](const std::string&) { return Prefs::CreateMemoryStore(); }},
                                           Backend{"sqlite", [](const std::string& path) {
                                                       return Prefs::CreateSqliteStore(path);
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the SQLite file

TEST(SqlitePrefsTest, ValuesSurviveReopen) {
    PrefsFixture fx;
    {
        auto s = Prefs::CreateSqliteStore(fx.db());
        s->SetInt("curr_level", 4);
        s->SetString("first_start_day", "Tuesday");
        s->Flush();
        s->SetFloat("init_ads_delay", 0.1f);  // not flushed: closing commits it
    }
    auto s = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(s->GetInt("curr_level"), 4);
    EXPECT_EQ(s->GetString("first_start_day"), "Tuesday");
    EXPECT_EQ(s->GetFloat("init_ads_delay"), 0.1f);
    // Opening a new file and reopening a healthy one both log nothing.
    EXPECT_TRUE(fx.logged.empty());
}

TEST(SqlitePrefsTest, FlushCommitsForOtherReaders) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    s->SetInt("scores", 10);
    EXPECT_EQ(s->GetInt("scores"), 10) << "the store reads its own pending writes";
    RawDb other(fx.db());
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "<none>");
    s->Flush();
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "10");
    // A second round shows that writes after a flush are committed by the next flush too.
    s->SetInt("scores", 11);
    s->Flush();
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "11");
}

TEST(SqlitePrefsTest, UsesAWriteAheadLogWithNormalSync) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    auto* sql = dynamic_cast<SqlitePrefStore*>(s.get());
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->journalMode(), "wal");
    EXPECT_EQ(sql->synchronous(), 1);
    s->SetInt("x", 1);
    s->Flush();
    // Checked while the store is open, because SQLite normally deletes the log when the last
    // connection closes.
    EXPECT_TRUE(fs::exists(fx.db() + "-wal"));
    RawDb other(fx.db());
    EXPECT_EQ(other.Text("PRAGMA journal_mode"), "wal") << "kept in the file";
}

TEST(SqlitePrefsTest, CreatesMissingFolders) {
    PrefsFixture fx;
    std::string path = (fx.dir / "a" / "b" / "prefs.db").string();
    {
        auto s = Prefs::CreateSqliteStore(path);
        s->SetInt("x", 3);
    }
    EXPECT_EQ(Prefs::CreateSqliteStore(path)->GetInt("x"), 3);
}

TEST(SqlitePrefsTest, UnreadableFileIsMovedAsideAndDefaultsStart) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"garbage bytes", [](const std::string& p) { WriteAll(p, std::string(3000, '\x5a') + "not a database"); }},
        {"damaged header", [](const std::string& p) {
             { RawDb(p).Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value); "
                             "INSERT INTO prefs VALUES ('curr_level', 'int', 9)"); }
             std::string bytes = ReadAll(p);
             // The first 16 bytes, SQLite's signature, stay intact, so the file still looks like a
             // database while the rest of its 100-byte header is ruined.
             for (size_t i = 16; i < 100; ++i) bytes[i] = '\x7f';  // page size and counters
             WriteAll(p, bytes);
         }},
        {"another program's table", [](const std::string& p) {
             // A healthy database whose prefs table has other columns, so the table's shape is
             // what must be rejected. The temporary connection closes at the end of the statement.
             RawDb(p).Exec("CREATE TABLE prefs (name TEXT, data BLOB)");
         }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsFixture fx;
        c.make(fx.db());
        // Type and contents are noted before the store opens, since opening moves the original to
        // another name.
        bool wasFolder = fs::is_directory(fx.db());
        std::string before = wasFolder ? "" : ReadAll(fx.db());

        auto s = Prefs::CreateSqliteStore(fx.db());
        // A memory store would also pass the default-value checks below, so the type is checked
        // first.
        ASSERT_NE(dynamic_cast<SqlitePrefStore*>(s.get()), nullptr) << "a fresh file store";
        EXPECT_FALSE(s->HasKey("curr_level"));
        EXPECT_EQ(s->GetInt("curr_level", 1), 1);

        std::vector<fs::path> aside = fx.Named("prefs.db.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        if (wasFolder)
            EXPECT_TRUE(fs::is_directory(aside[0]));
        else
            EXPECT_TRUE(ReadAll(aside[0]) == before) << "kept as it was";
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Warning, fx.db() + " cannot be read"));
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Warning, aside[0].string()));

        s->SetInt("curr_level", 2);
        // Closes the store, which commits the unflushed write, before the file is opened again.
        s.reset();
        EXPECT_EQ(Prefs::CreateSqliteStore(fx.db())->GetInt("curr_level"), 2) << "the new file works";
    }
}

TEST(SqlitePrefsTest, JournalOfAMovedFileGoesWithIt) {
    PrefsFixture fx;
    WriteAll(fx.db(), "garbage, not a database at all, long enough to have a header.....");
    WriteAll(fx.db() + "-wal", "stale log");
    auto s = Prefs::CreateSqliteStore(fx.db());
    std::vector<fs::path> aside = fx.Named("prefs.db.corrupt-");  // sorted: the file first
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadAll(aside[0].string() + "-wal"), "stale log");
    // The new store may have a log of its own under this name, so only one with the old contents
    // counts as a failure.
    EXPECT_FALSE(fs::exists(fx.db() + "-wal") && ReadAll(fx.db() + "-wal") == "stale log");
    EXPECT_EQ(s->GetInt("x", 5), 5);
}

TEST(SqlitePrefsTest, AFileLockedByAnotherProgramIsLeftAlone) {
    PrefsFixture fx;
    RawDb holder(fx.db());
    // In exclusive mode the connection keeps its lock after the write ends, so the file is still
    // locked when the store tries to open it.
    ASSERT_EQ(holder.Exec("PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE keep (x); INSERT INTO keep VALUES (1)"),
              SQLITE_OK);
    auto s = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(dynamic_cast<SqlitePrefStore*>(s.get()), nullptr) << "a memory store for this session";
    s->SetInt("x", 1);
    EXPECT_EQ(s->GetInt("x"), 1);
    EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "locked"));
    // A locked file may be perfectly good, so it must not be treated like an unreadable one and
    // renamed under its user.
    EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
    EXPECT_EQ(holder.Text("SELECT x FROM keep"), "1");
}

TEST(SqlitePrefsTest, AnUnusableFolderGivesAMemoryStoreAndAnError) {
    PrefsFixture fx;
    // A regular file takes the place of the parent folder, so neither the folder nor the database
    // inside it can be created.
    WriteAll(fx.dir / "file", "a file where a folder should be");
    auto s = Prefs::CreateSqliteStore((fx.dir / "file" / "prefs.db").string());
    ASSERT_NE(s, nullptr);
    s->SetString("k", "v");
    EXPECT_EQ(s->GetString("k"), "v");
    EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "settings will not be kept"));
    EXPECT_EQ(ReadAll(fx.dir / "file"), "a file where a folder should be");
}
