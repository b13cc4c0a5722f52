/*
 * Runs the SQLite preference store against healthy, damaged, foreign, locked and unreachable files
 * and checks what it answers, what it leaves on disk and what it logs. A test works in the folder
 * of its own PrefsFixture, which also collects the log lines, and looks at the file through RawDb,
 * a second connection, or as plain bytes. ScopedFault makes the disk fail for as long as it is in
 * scope. While the file cannot be used the store answers from memory, and a later flush tries the
 * file again. Closing a store commits what is pending, so the tests close it before they reopen
 * the file or judge its final state.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/Log.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "fixtures/FaultVfs.h"
#include "fixtures/PrefsFixture.h"
#include "platform/Prefs.h"
#include "platform/Services.h"

using namespace rf;
using namespace prefs_test;

// What every store does is in tests/platform/PrefStoreTest.cpp; here the SQLite file.

TEST(SqlitePrefsTest, ValuesSurviveReopen) {
    PrefsFixture fx;
    {
        // The block closes this store, so the values checked below can only come from the file.
        auto s = Prefs::CreateSqliteStore(fx.db());
        s->SetInt("curr_level", 4);
        s->SetString("first_start_day", "Tuesday");
        s->Flush();
        s->SetFloat("init_ads_delay", 0.1f);  // not flushed: closing commits it
    }
    auto s = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(s->GetInt("curr_level"), 4);
    EXPECT_EQ(s->GetString("first_start_day"), "Tuesday");
    // Compared exactly: 0.1f has no short binary form, so a digit lost on the way to the file or
    // back would show.
    EXPECT_EQ(s->GetFloat("init_ads_delay"), 0.1f);
    EXPECT_TRUE(fx.logged.empty());
}

TEST(SqlitePrefsTest, FlushCommitsForOtherReaders) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    s->SetInt("scores", 10);
    EXPECT_EQ(s->GetInt("scores"), 10) << "the store reads its own pending writes";
    // A separate connection sees committed data only, which tells a pending write from a saved
    // one.
    RawDb other(fx.db());
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "<none>");
    s->Flush();
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "10");
    // The second round changes a row that is already there, where the first had to add it.
    s->SetInt("scores", 11);
    s->Flush();
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "11");
}

TEST(SqlitePrefsTest, UsesAWriteAheadLogWithNormalSync) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    // The journal mode and sync level are not asked through the general store interface, hence the
    // cast. The sync level belongs to a connection and is not kept in the file, so only the
    // store's own connection can tell it.
    auto* sql = dynamic_cast<SqlitePrefStore*>(s.get());
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->journalMode(), "wal");
    EXPECT_EQ(sql->synchronous(), 1);
    s->SetInt("x", 1);
    s->Flush();
    // SQLite normally removes the log when the last connection closes, so this has to be checked
    // while the store is open.
    EXPECT_TRUE(fs::exists(fx.db() + "-wal"));
    RawDb other(fx.db());
    EXPECT_EQ(other.Text("PRAGMA journal_mode"), "wal") << "kept in the file";
}

TEST(SqlitePrefsTest, CreatesMissingFolders) {
    PrefsFixture fx;
    std::string path = (fx.dir / "a" / "b" / "prefs.db").string();
    {
        auto s = Prefs::CreateSqliteStore(path);
        // There is no flush: the close at the end of the block must commit the value into the two
        // folders just made.
        s->SetInt("x", 3);
    }
    EXPECT_EQ(Prefs::CreateSqliteStore(path)->GetInt("x"), 3);
}

TEST(SqlitePrefsTest, OnlyAFileSqliteCallsDamagedIsMovedAside) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"garbage bytes",
         [](const std::string& p) { WriteAll(p, std::string(3000, '\x5a') + "not a database"); }},
        {"damaged header",
         [](const std::string& p) {
             {
                 // Each RawDb here is a temporary that closes at the end of its statement, so the
                 // bytes read below are the finished file.
                 RawDb(p).Exec(kOurTable);
                 RawDb(p).Exec("INSERT INTO prefs VALUES ('curr_level', 'int', 9)");
             }
             std::string bytes = ReadAll(p);
             // The first 16 bytes, SQLite's signature, stay whole: the file still claims to be a
             // database and fails only on the fields behind it.
             for (size_t i = 16; i < 100; ++i) bytes[i] = '\x7f';  // page size and counters
             WriteAll(p, bytes);
         }},
        {"damaged table page",
         [](const std::string& p) {
             {
                 RawDb db(p);
                 // The page size has to be set before the first table is made, or the file would
                 // already have its default pages.
                 db.Exec("PRAGMA page_size=512");
                 db.Exec(kOurTable);
                 // A row holds at least 50 bytes of text, so 60 rows make 3000 or more and must
                 // spread over several pages of 512 bytes.
                 for (int i = 0; i < 60; ++i)
                     db.Exec(("INSERT INTO prefs VALUES ('key" + std::to_string(i) +
                              "', 'string', '" + std::string(40, 'v') + "')")
                                 .c_str());
             }
             std::string bytes = ReadAll(p);
             // Makes sure that the fourth page, bytes 1536 to 2047, is there to be damaged.
             ASSERT_GT(bytes.size(), 4 * 512u);
             // Page 1 with the schema stays readable, so opening the file is not enough to notice
             // this; the damage shows when the table's pages are read.
             for (size_t i = 3 * 512; i < 3 * 512 + 24; ++i) bytes[i] = '\x33';  // a page's header
             WriteAll(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsFixture fx;
        c.make(fx.db());
        // Read after the damage was done, so that the file moved aside can be compared with it
        // byte for byte.
        std::string before = ReadAll(fx.db());

        auto s = Prefs::CreateSqliteStore(fx.db());
        EXPECT_FALSE(s->HasKey("curr_level"));
        EXPECT_EQ(s->GetInt("curr_level", 1), 1);

        std::vector<fs::path> aside = fx.Named("prefs.db.corrupt-");
        // Fatal on failure, because the lines below use the first entry.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadAll(aside[0]) == before) << "kept as it was";
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, fx.db() + " cannot be read"));
        // The log must also say where the old file went, so that its owner can find it.
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, aside[0].string()));

        s->SetInt("curr_level", 2);
        s.reset();
        EXPECT_EQ(Prefs::CreateSqliteStore(fx.db())->GetInt("curr_level"), 2)
            << "the new file works";
    }
}

TEST(SqlitePrefsTest, JournalOfAMovedFileGoesWithIt) {
    PrefsFixture fx;
    WriteAll(fx.db(), "garbage, not a database at all, long enough to have a header.....");
    // A log left behind would lie beside the new database, to which its contents do not belong.
    WriteAll(fx.db() + "-wal", "stale log");
    auto s = Prefs::CreateSqliteStore(fx.db());
    std::vector<fs::path> aside = fx.Named("prefs.db.corrupt-");  // sorted: the file first
    ASSERT_FALSE(aside.empty());
    // The log takes the moved file's new name plus its own suffix, so the two still form a pair.
    EXPECT_EQ(ReadAll(aside[0].string() + "-wal"), "stale log");
    // The new store may have a log of its own at this path, so only the old contents there count
    // as a failure.
    EXPECT_FALSE(fs::exists(fx.db() + "-wal") && ReadAll(fx.db() + "-wal") == "stale log");
    EXPECT_EQ(s->GetInt("x", 5), 5);
}

TEST(SqlitePrefsTest, ADatabaseOfAnotherProgramIsNeverWritten) {
    // An SQL text starting with @ builds on this game's own table and a saved level of 9. The id
    // 1234 must be logged in hexadecimal, 0x000004d2. The long name is cut after 40 characters: x,
    // the escape, [2J and 35 of the 60 y's, with the escape written out as \x1b so that it cannot
    // act on a terminal.
    struct Case {
        const char* what;
        std::string sql;
        std::string named;  // what the log line must name
    } cases[] = {
        {"other tables",
         "CREATE TABLE scores (name TEXT, points INT); INSERT INTO scores VALUES ('ann', 3)",
         "table \"scores\""},
        {"a prefs table of another layout", "CREATE TABLE prefs (name TEXT, data BLOB)",
         "table \"prefs\" of another layout"},
        {"our table and another", "@; CREATE TABLE notes (t TEXT)", "table \"notes\""},
        {"a trigger on our table",
         "@; CREATE TABLE log (k); CREATE TRIGGER t AFTER INSERT ON prefs BEGIN "
         "INSERT INTO log VALUES (new.key); END",
         "trigger \"t\""},
        {"another program's id", "@; PRAGMA application_id = 1234", "application id is 0x000004d2"},
        {"a long name with a terminal escape",
         "CREATE TABLE \"x\x1b[2J" + std::string(60, 'y') + "\" (a)",
         "table \"x\\x1b[2J" + std::string(35, 'y') + "...\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsFixture fx;
        std::string sql = c.sql;
        // For example, "@; CREATE TABLE notes (t TEXT)" becomes our table, then the notes table,
        // then the row with level 9. The row goes in last, so a trigger in the text already exists
        // when it is added.
        if (sql[0] == '@')
            sql = kOurTable + sql.substr(1) + "; INSERT INTO prefs VALUES ('curr_level', 'int', 9)";
        ASSERT_EQ(RawDb(fx.db()).Exec(sql.c_str()), SQLITE_OK) << sql;
        std::string before = ReadAll(fx.db());

        auto s = Prefs::CreateSqliteStore(fx.db());
        // In the cases with our table the file says 9, so a 1 here proves that even a familiar row
        // is not read.
        EXPECT_EQ(s->GetInt("curr_level", 1), 1) << "nothing is taken from it";
        // Five flushes give the store five chances to write or to repeat its complaint; the last
        // value is 2 + 4 = 6.
        for (int i = 0; i < 5; ++i) {
            s->SetInt("curr_level", 2 + i);
            s->Flush();
        }
        EXPECT_EQ(s->GetInt("curr_level"), 6) << "the session still keeps its settings";
        // Closing is one more moment at which pending values could be written, so the bytes are
        // compared after it.
        s.reset();

        EXPECT_TRUE(ReadAll(fx.db()) == before) << "not one byte written";
        // This shorter prefix catches a file moved aside under any name that begins so, not just
        // the corrupt ones.
        EXPECT_TRUE(fx.Named("prefs.db.").empty()) << "nothing moved aside";
        ASSERT_EQ(fx.logged.size(), 1u);
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "not this game's settings file"));
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, c.named)) << fx.logged[0].second;
    }
}

TEST(SqlitePrefsTest, AFileMadeBeforeTheStampIsTakenAsOurs) {
    PrefsFixture fx;
    // The table is made without setting an application id, which leaves SQLite's default of 0.
    ASSERT_EQ(RawDb(fx.db()).Exec(
                  (std::string(kOurTable) + "; INSERT INTO prefs VALUES ('curr_level', 'int', 9)")
                      .c_str()),
              SQLITE_OK);
    {
        auto s = Prefs::CreateSqliteStore(fx.db());
        EXPECT_EQ(s->GetInt("curr_level"), 9);
        s->SetInt("scores", 4);
    }
    // The stamp must come along with an ordinary write and leave the old rows usable.
    RawDb db(fx.db());
    EXPECT_EQ(db.Text("SELECT value FROM prefs WHERE key = 'scores'"), "4");
    EXPECT_NE(db.Text("PRAGMA application_id"), "0") << "stamped as ours";
    EXPECT_TRUE(fx.logged.empty());

    PrefsFixture empty;  // a file of no bytes is a database without tables
    WriteAll(empty.db(), "");
    // The temporary store closes at the end of the statement, which commits the value before the
    // next line opens the file.
    Prefs::CreateSqliteStore(empty.db())->SetInt("x", 1);
    EXPECT_EQ(Prefs::CreateSqliteStore(empty.db())->GetInt("x"), 1);
    EXPECT_TRUE(empty.logged.empty());
}

TEST(SqlitePrefsTest, TroubleAtStartLeavesTheFileAsItIsAndItIsTriedAgain) {
    struct Case {
        const char* what;
        test::Fault fault;
        bool readable;  // the saved values can be read while the fault lasts
    } cases[] = {
        {"disk full: no room for the shared memory", test::Fault::DiskFull, true},
        {"read-only file", test::Fault::ReadOnlyFile, true},
        {"unreadable file", test::Fault::NoAccess, false},
        {"failing disk", test::Fault::ReadError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsFixture fx;
        {
            auto s = Prefs::CreateSqliteStore(fx.db());
            s->SetInt("curr_level", 7);
            s->SetString("first_start_day", "Monday");
        }
        std::string before = ReadAll(fx.db());
        // The fault ends with the lambda while the store opened under it is handed out, so the
        // same session goes on once the disk works again.
        auto s = [&] {
            test::ScopedFault fault(c.fault, fx.dir.string());
            auto store = Prefs::CreateSqliteStore(fx.db());
            // The saved 7 if the file can be read, otherwise the caller's default of 1.
            EXPECT_EQ(store->GetInt("curr_level", 1), c.readable ? 7 : 1);
            // A session of play: the level advances, the score counts, on every write a flush.
            store->SetInt("curr_level", store->GetInt("curr_level", 1) + 1);
            store->Flush();
            // With the flush above, these make 51 attempts to save during the fault, and the log
            // may still hold one line only.
            for (int i = 1; i <= 50; ++i) {
                store->SetInt("scores", i);
                store->Flush();
                EXPECT_EQ(store->GetInt("scores"), i);
            }
            EXPECT_EQ(store->GetInt("curr_level"), c.readable ? 8 : 2);
            // Compared while the fault lasts: trouble with the disk is no proof of damage, so the
            // file is neither changed nor moved.
            EXPECT_TRUE(ReadAll(fx.db()) == before) << "the file is left as it is";
            EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
            EXPECT_EQ(fx.logged.size(), 1u) << "said once";
            EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "cannot open " + fx.db()));
            EXPECT_TRUE(fx.LoggedAt(Log::Level::Error,
                                    c.readable ? "settings read from it" : "default settings"));
            return store;
        }();
        // No new launch is needed: the next write and flush must reach the file by themselves.
        s->SetInt("scores", 51);  // the file is fine again
        s->Flush();
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Info, "saving to " + fx.db() + " again"));
        // What the file held wins over the defaults the session started from.
        EXPECT_EQ(s->GetInt("curr_level"), c.readable ? 8 : 7);
        s.reset();
        auto again = Prefs::CreateSqliteStore(fx.db());
        EXPECT_EQ(again->GetInt("curr_level"), c.readable ? 8 : 7);
        // The file held no score, so the session's own 51 stays even where the file's level won.
        EXPECT_EQ(again->GetInt("scores"), 51);
        EXPECT_EQ(again->GetString("first_start_day"), "Monday");
    }
}

TEST(SqlitePrefsTest, TroubleDuringPlayKeepsEveryValueAndSavesItLater) {
    struct Case {
        const char* what;
        test::Fault fault;
    } cases[] = {
        {"disk full, no room left in the log", test::Fault::DiskFull},
        {"failing disk", test::Fault::WriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsFixture fx;
        // The temporary closes at once, so the level 5 is committed before a fault begins.
        Prefs::CreateSqliteStore(fx.db())->SetInt("curr_level", 5);
        std::unique_ptr<PrefStore> s;
        std::unique_ptr<RawDb> other;
        // Both connections must close before the store opens again, because SQLite clears the log
        // away with the last one. A log that already had room could take commits on a full disk
        // and the fault would go unnoticed.
        auto launch = [&] {  // a new launch starts with an empty log
            other.reset();
            s.reset();
            s = Prefs::CreateSqliteStore(fx.db());
            other = std::make_unique<RawDb>(fx.db());
        };
        // Asks the second connection, so it tells what is committed and not what the session
        // remembers.
        auto saved = [&](const char* key) {
            return other->Text(
                ("SELECT value FROM prefs WHERE key = '" + std::string(key) + "'").c_str());
        };
        launch();
        {
            test::ScopedFault fault(c.fault, fx.dir.string());
            // Five levels take 5 to 10 and add 40 points each, which makes 200, all of it in
            // memory.
            PlayLevels(*s, 5);
            EXPECT_EQ(s->GetInt("curr_level"), 10) << "the level advances";
            EXPECT_EQ(s->GetInt("scores"), 200) << "the score counts";
            EXPECT_FALSE(dynamic_cast<SqlitePrefStore&>(*s).saved());
            EXPECT_EQ(fx.logged.size(), 1u) << "said once";
            EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "cannot save to " + fx.db()));
        }
        // The end of the fault alone saves nothing; the file stays at the old level until the
        // store is written to again.
        EXPECT_EQ(saved("curr_level"), "5");
        // One more level brings the backlog with it: the file jumps from level 5 to 11 and the
        // score to 6 * 40 = 240.
        PlayLevels(*s, 1);
        EXPECT_TRUE(dynamic_cast<SqlitePrefStore&>(*s).saved());
        EXPECT_EQ(saved("curr_level"), "11");
        EXPECT_EQ(saved("scores"), "240");
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Info, "again"));

        // A second bout is said again, and what it leaves unsaved at the end is named.
        launch();
        // Only lines of the second bout may count below.
        fx.logged.clear();
        test::ScopedFault fault(c.fault, fx.dir.string());
        PlayLevels(*s, 1);
        // The fault is still in force, so the final attempt at closing fails too and the loss has
        // to be reported.
        s.reset();
        ASSERT_EQ(fx.logged.size(), 2u);
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "cannot save to"));
        // The two changes are the level and the score.
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "2 change(s) could not be saved"));
    }
}

TEST(SqlitePrefsTest, AFullDiskStillTakesCommitsThatFitInTheLog) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    PlayLevels(*s, 1);  // the log has grown by a page or so a commit
    RawDb other(fx.db());
    // A full disk keeps files from growing but not from being written within the size they have.
    // This fault therefore starts after the first level has given the log some room, unlike the
    // full disk in the test above.
    test::ScopedFault fault(test::Fault::DiskFull, fx.dir.string());
    PlayLevels(*s, 10);
    EXPECT_TRUE(dynamic_cast<SqlitePrefStore&>(*s).saved());
    // Eleven levels from level 1 lead to 12, and 11 * 40 points make 440; with the fault still on,
    // these must be commits that really got through.
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'curr_level'"), "12");
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'scores'"), "440");
    EXPECT_TRUE(fx.logged.empty());
}

TEST(SqlitePrefsTest, AFileDamagedDuringPlayIsReplacedWithEverySetting) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    s->SetInt("curr_level", 12);
    s->SetString("first_start_day", "Friday");
    s->Flush();
    {
        // A failed write makes the store let go of its connection. Otherwise it would keep using
        // the removed file through its open handle and never meet the damaged one.
        test::ScopedFault fault(test::Fault::WriteError, fx.dir.string());
        s->SetInt("scores", 3);
        s->Flush();  // fails; the next try opens the file afresh
    }
    // The log and the shared memory go too, so that nothing of the good database is left to be
    // read with the garbage.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fx.db() + suffix);
    WriteAll(fx.db(), std::string(4096, '\x11'));
    s->SetInt("scores", 4);
    // This opens the damaged file, moves it aside and fills a new one from memory. The level and
    // the day have not changed since their last commit, so writing only the pending score would
    // lose them.
    s->Flush();
    EXPECT_EQ(fx.Named("prefs.db.corrupt-").size(), 1u);
    s.reset();
    auto again = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(again->GetInt("curr_level"), 12);
    EXPECT_EQ(again->GetString("first_start_day"), "Friday");
    EXPECT_EQ(again->GetInt("scores"), 4);
}

TEST(SqlitePrefsTest, StoredValuesNotOfTheirTypeAreLeftOutAndNamed) {
    PrefsFixture fx;
    {
        RawDb db(fx.db());
        db.Exec(kOurTable);
        // Lets the rows below in even where the table's own checks would refuse them.
        db.Exec("PRAGMA ignore_check_constraints = 1");
        // The score is 2 to the power of 40, too big for a 32-bit int, and 1e300 is far above the
        // largest float, about 3.4e38. X'6869' is a blob with the bytes of "hi", which still
        // counts as a string.
        ASSERT_EQ(
            db.Exec("INSERT INTO prefs VALUES ('curr_level', 'int', 'abc'), ('scores', 'int', "
                    "1099511627776),"
                    " ('best_scores', 'int', 2.5), ('delay', 'float', 1e300), ('day', 'string', 5),"
                    " ('odd', 'bool', 1), ('num_coins', 'int', 40), ('quiet', 'float', 0.25),"
                    " ('name', 'string', X'6869')"),
            SQLITE_OK);
    }
    auto s = Prefs::CreateSqliteStore(fx.db());
    // The good rows load although they stand among bad ones: a bad row costs its own value and not
    // the whole file.
    EXPECT_EQ(s->GetInt("num_coins"), 40);
    EXPECT_EQ(s->GetFloat("quiet"), 0.25f);
    EXPECT_EQ(s->GetString("name"), "hi");
    struct Bad {
        const char* key;
        const char* named;
    } bad[] = {
        {"curr_level", "\"curr_level\" holds text, not an int"},
        {"scores", "\"scores\" holds an integer out of the range of int;"},
        {"best_scores", "\"best_scores\" holds a real number, not an int"},
        {"delay", "\"delay\" holds a number out of the range of float;"},
        {"day", "\"day\" holds an integer, not a string"},
        {"odd", "\"odd\" holds the unknown type \"bool\""},
    };
    for (const Bad& b : bad) {
        // A refused row counts as absent, so the caller's default applies and not some converted
        // value.
        EXPECT_FALSE(s->HasKey(b.key)) << b.key;
        EXPECT_TRUE(fx.LoggedAt(Log::Level::Warning, b.named)) << b.named;
    }
    // One line for each bad row and none besides, so the blob taken as a string brings no warning.
    EXPECT_EQ(fx.logged.size(), std::size(bad)) << (fx.logged.empty() ? "" : fx.logged[0].second);
    EXPECT_EQ(s->GetInt("curr_level", 1), 1);
    s->SetInt("curr_level", 2);  // a value the game writes replaces the bad one
    s.reset();
    EXPECT_EQ(Prefs::CreateSqliteStore(fx.db())->GetInt("curr_level"), 2);
}

TEST(SqlitePrefsTest, AFileLockedByAnotherProgramIsReadAndLeftAlone) {
    PrefsFixture fx;
    Prefs::CreateSqliteStore(fx.db())->SetInt("curr_level", 7);
    auto holder = std::make_unique<RawDb>(fx.db());
    // The exclusive mode keeps its lock after the statement ends, and it takes the update to
    // acquire it. The update writes the same 7, so the contents stay as they were.
    ASSERT_EQ(
        holder->Exec(
            "PRAGMA locking_mode=EXCLUSIVE; UPDATE prefs SET value = 7 WHERE key = 'curr_level'"),
        SQLITE_OK);
    auto s = Prefs::CreateSqliteStore(fx.db());
    EXPECT_EQ(s->GetInt("curr_level"), 7) << "read past the lock";
    // Ten flushes run into the lock, yet the log gets a single line and the session keeps the
    // latest value.
    for (int i = 0; i < 10; ++i) {
        s->SetInt("scores", i);
        s->Flush();
    }
    EXPECT_EQ(s->GetInt("scores"), 9);
    EXPECT_EQ(fx.logged.size(), 1u);
    EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "locked"));
    EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
    // Closing the connection gives up the lock; the same store must then save again without being
    // reopened by the test.
    holder.reset();
    s->Flush();
    s->SetInt("scores", 10);
    s->Flush();
    EXPECT_EQ(RawDb(fx.db()).Text("SELECT value FROM prefs WHERE key = 'scores'"), "10");
}

TEST(SqlitePrefsTest, AFolderThatCannotBeMadeKeepsTheSettingsInMemoryUntilItCan) {
    PrefsFixture fx;
    // A plain file already has the folder's name, so the folder cannot be made.
    WriteAll(fx.dir / "file", "a file where a folder should be");
    std::string path = (fx.dir / "file" / "prefs.db").string();
    auto s = Prefs::CreateSqliteStore(path);
    for (int i = 0; i < 3; ++i) {
        s->SetString("k", "v" + std::to_string(i));
        s->Flush();
    }
    EXPECT_EQ(s->GetString("k"), "v2");
    EXPECT_EQ(fx.logged.size(), 1u);
    EXPECT_TRUE(fx.LoggedAt(Log::Level::Error, "cannot create the folder"));
    EXPECT_EQ(ReadAll(fx.dir / "file"), "a file where a folder should be");
    fs::remove(fx.dir / "file");
    // No new value is set here: the flush alone must retry, make the folder and write the pending
    // "v2".
    s->Flush();
    s.reset();
    EXPECT_EQ(Prefs::CreateSqliteStore(path)->GetString("k"), "v2");
}

TEST(SqlitePrefsTest, AFolderInPlaceOfTheFileIsLeftAlone) {
    PrefsFixture fx;
    fs::create_directory(fx.db());
    // Something inside the folder shows whether its contents survive.
    WriteAll(fs::path(fx.db()) / "inside", "x");
    auto s = Prefs::CreateSqliteStore(fx.db());
    s->SetInt("curr_level", 3);
    s->Flush();
    EXPECT_EQ(s->GetInt("curr_level"), 3);
    EXPECT_TRUE(fs::is_directory(fx.db()));
    EXPECT_EQ(ReadAll(fs::path(fx.db()) / "inside"), "x");
    // A folder cannot be opened as a database, but it is not a damaged one either, so it keeps its
    // name and place.
    EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
    EXPECT_EQ(fx.logged.size(), 1u);
}

// What stands where the store's files go: a pipe (SQLite's open would wait on it for ever),
// a link to another file (written through). Refused at once, one line naming the file, the
// settings kept for the session, and nothing touched.
TEST(SqlitePrefsTest, AStoreFileThatIsNoPlainFileIsRefusedWithoutWaiting) {
    // The suffix chooses which of the store's files is replaced: the database, its log or its
    // shared memory.
    struct Case {
        const char* suffix;
        bool link;
        const char* kind;
    } cases[] = {
        {"", false, "a named pipe"},
        {"-wal", false, "a named pipe"},
        {"-shm", false, "a named pipe"},
        {"", true, "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + (c.link ? " link" : " pipe"));
        PrefsFixture fx;
        // The target of the link; a store that followed the link would write its database in here.
        WriteAll(fx.dir / "elsewhere", "someone's file");
        std::string planted = fx.db() + c.suffix;
        if (c.link)
            fs::create_symlink(fx.dir / "elsewhere", planted);
        else
            ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        {
            auto s = Prefs::CreateSqliteStore(fx.db());
            s->SetInt("curr_level", 4);
            s->Flush();
            EXPECT_EQ(s->GetInt("curr_level"), 4) << "the session keeps its settings";
        }
        // Counted after the store has closed, so a second complaint at closing would show as well.
        ASSERT_EQ(fx.logged.size(), 1u);
        // The whole line is compared, so a change to the store's wording has to be made here too.
        EXPECT_EQ(fx.logged[0].second, "preferences: " + planted + ": not a regular file (" +
                                           c.kind +
                                           "); it is left as it is, and the settings are kept "
                                           "for this session only");
        EXPECT_EQ(ReadAll(fx.dir / "elsewhere"), "someone's file");
        EXPECT_TRUE(fx.Named("prefs.db.corrupt-").empty());
    }
}

// Two stores on one file (two copies of the game where no folder lock could be taken): a
// session never takes the other's values in, even when it has to open the file again after a
// lock got in its way, and its own values go back into the file.
TEST(SqlitePrefsTest, ASessionNeverReadsAnotherCopysValues) {
    PrefsFixture fx;
    auto mine = Prefs::CreateSqliteStore(fx.db());
    mine->SetInt("curr_level", 5);
    mine->Flush();
    {
        // This copy closes at the end of the block, which leaves its level 3 and its extra key in
        // the shared file.
        auto other = Prefs::CreateSqliteStore(fx.db());
        other->SetInt("curr_level", 3);
        other->SetInt("other_key", 1);
    }
    auto holder = std::make_unique<RawDb>(fx.db());
    // In this mode the holder keeps other connections from writing; closing it below ends the
    // transaction with nothing changed.
    ASSERT_EQ(holder->Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    mine->SetInt("scores", 1);
    mine->Flush();  // refused by the lock: the connection is dropped
    holder.reset();
    mine->SetInt("scores", 2);
    mine->Flush();  // opened again
    // The file says 3 when it is opened again, but this session has already read it once, so its
    // own 5 stands. That differs from a session that could not read the file at its start, where
    // the file's values win.
    EXPECT_EQ(mine->GetInt("curr_level"), 5);
    EXPECT_FALSE(mine->HasKey("other_key"));
    mine.reset();
    RawDb check(fx.db());
    // The 5 was committed long before and then overwritten by the other copy, so the store must
    // write back more than its latest change.
    EXPECT_EQ(check.Text("SELECT value FROM prefs WHERE key = 'curr_level'"), "5");
    EXPECT_EQ(check.Text("SELECT value FROM prefs WHERE key = 'scores'"), "2");
}

// A lock that comes and goes with every commit is said once, not after every commit that got
// through in between.
TEST(SqlitePrefsTest, ALockThatComesAndGoesIsSaidOnce) {
    PrefsFixture fx;
    auto s = Prefs::CreateSqliteStore(fx.db());
    for (int i = 0; i < 20; ++i) {
        // Made anew in each round and closed at its end, so a lock taken in an even round is gone
        // before the next.
        RawDb holder(fx.db());
        if (i % 2 == 0) ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        s->SetInt("scores", i);
        s->Flush();
    }
    int locked = 0;
    // Only the lines about the lock are counted; other lines do not matter here.
    for (auto& [level, msg] : fx.logged) locked += msg.find("locked") != std::string::npos;
    EXPECT_EQ(locked, 1);
    s.reset();
    // Round 19 is odd and takes no lock, so the last value has a free way into the file.
    EXPECT_EQ(RawDb(fx.db()).Text("SELECT value FROM prefs WHERE key = 'scores'"), "19");
}

// Copies that open a new file at the same moment make its table once between them: none of
// them meets "table prefs already exists". (Without the folder lock they may still wait on
// each other's locks, which the store rides out; that is not what this checks.)
TEST(SqlitePrefsTest, CopiesStartingTogetherMakeTheTableOnce) {
    // A clash depends on timing, so the race is run 20 times, each time in a new folder without a
    // database.
    for (int round = 0; round < 20; ++round) {
        PrefsFixture fx;
        // The pipe is the starting signal: a child's read returns when the last write end is
        // closed. That is why each child closes its own copy first, and the parent closes its own
        // after the last fork.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int c = 0; c < 6; ++c) {
            pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                char x;
                (void)!::read(go[0], &x, 1);  // all start when the pipe closes
                // What a child logs stays in its own memory, so the finding travels to the parent
                // as the exit code. Leaving by _exit keeps the child from running on into the test
                // runner.
                bool exists = false;
                int sub = Log::Subscribe([&](Log::Level, const std::string& m) {
                    exists |= m.find("already exists") != std::string::npos;
                });
                // Each copy writes a key of its own, and the temporary store commits it on
                // closing, before the child stops listening to the log.
                Prefs::CreateSqliteStore(fx.db())->SetInt("copy" + std::to_string(c), c);
                Log::Unsubscribe(sub);
                ::_exit(exists ? 1 : 0);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        int failed = 0;
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child ended by a signal counts as failed too, not just one that met the message.
            failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        ASSERT_EQ(failed, 0) << "round " << round;
        EXPECT_EQ(RawDb(fx.db()).Text("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'"),
                  "1");
    }
}
