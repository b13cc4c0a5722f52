#include "drivers/sqlite/PrefsFile.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <span>

#include "core/Log.h"

namespace rf {

namespace {

// Stamped into the header of every file this game makes ("RFP1"). Files made before the
// stamp have 0 there and are recognised by their table alone.
constexpr int kApplicationId = 0x52465031;

// The one table, exactly as SQLite keeps its text in the schema. A file holding anything
// else (another layout, more tables, triggers, views) belongs to someone else.
constexpr const char* kTableSql =
    "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')), value)";
constexpr const char* kTableIndex = "sqlite_autoindex_prefs_1";

std::string_view Text(const unsigned char* t) {
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Runs a statement that gives at most one interesting text value (a pragma) and returns it.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    out.clear();
    if (rc == SQLITE_ROW) {
        out = Text(sqlite3_column_text(st, 0));
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// Percent-encodes path into a file: URI with the given query.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

// Text from the file, for a log line: in quotes, cut to 40 bytes, with anything but
// printable ASCII as \xNN, so that a hostile file cannot flood or garble the console.
std::string Quoted(std::string_view text) {
    constexpr size_t kMax = 40;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kMax; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + (text.size() > kMax ? "...\"" : "\"");
}

const char* StorageName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "bytes";
        default:
            return "nothing";
    }
}

// The value of a row of the given type, or nullopt with the reason in why.
std::optional<PrefsFile::Value> RowValue(sqlite3_stmt* st, std::string_view type,
                                         std::string& why) {
    int storage = sqlite3_column_type(st, 2);
    if (type == "int") {
        sqlite3_int64 v = sqlite3_column_int64(st, 2);
        if (storage == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
        why = storage == SQLITE_INTEGER ? "an integer out of the range of int"
                                        : std::string(StorageName(storage)) + ", not an int";
    } else if (type == "float") {
        if (storage == SQLITE_NULL)
            return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        double v = sqlite3_column_double(st, 2);
        bool number = storage == SQLITE_FLOAT || storage == SQLITE_INTEGER;
        if (number && (!std::isfinite(v) || std::fabs(v) <= std::numeric_limits<float>::max()))
            return static_cast<float>(v);
        why = number ? "a number out of the range of float"
                     : std::string(StorageName(storage)) + ", not a float";
    } else if (type == "string") {
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
            const void* p = sqlite3_column_blob(st, 2);  // bytes as stored, NULs included
            int n = sqlite3_column_bytes(st, 2);
            return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n))
                     : std::string();
        }
        why = std::string(StorageName(storage)) + ", not a string";
    } else {
        why = "the unknown type " + Quoted(type);
    }
    return std::nullopt;
}

}  // namespace

PrefsFile::Outcome PrefsFile::Outcome::Failed(int rc, std::string detail) {
    int primary = rc & 0xff;
    bool damage = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {damage ? Damaged : Unavailable, rc, std::move(detail)};
}

std::unique_ptr<PrefsFile> PrefsFile::Open(const std::string& path, int lockWaitMs,
                                           Outcome& outcome) {
    sqlite3* db = nullptr;
    // One connection, used from the game thread only: no mutexes needed.
    int rc = sqlite3_open_v2(
        path.c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    std::unique_ptr<PrefsFile> file(new PrefsFile(db));  // closes db on every way out
    if (rc != SQLITE_OK) {
        file->Fail(rc);
        outcome = Outcome::Failed(rc, "open: " + file->error());
        return nullptr;
    }
    // Before anything reads it: SQLite would make the shared-memory file of a read-only
    // database read-only too, and that file outlives the session and refuses the writes of
    // the next, once the database can be written again.
    if (sqlite3_db_readonly(db, "main") == 1) {
        outcome = {Outcome::Unavailable, SQLITE_READONLY, "the file is read-only"};
        return nullptr;
    }
    file->forWriting_ = true;
    sqlite3_busy_timeout(db, lockWaitMs);
    file->SetUp(outcome);
    return outcome.kind == Outcome::Ok ? std::move(file) : nullptr;
}

std::unique_ptr<PrefsFile> PrefsFile::OpenToRead(const std::string& path, Outcome& outcome) {
    // Without a log to replay the unchanging file is the whole truth, and reading it creates
    // no file (a read-only reader would make the shared-memory file).
    std::error_code ec;
    auto walSize = std::filesystem::file_size(path + "-wal", ec);
    bool logged = !ec && walSize > 0;
    static const char* const kWays[] = {"mode=ro", "immutable=1"};
    for (const char* query : std::span(kWays).subspan(logged ? 0 : 1)) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(
            FileUri(path, query).c_str(), &db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
            nullptr);
        std::unique_ptr<PrefsFile> file(new PrefsFile(db));
        if (rc != SQLITE_OK) {
            file->Fail(rc);
            outcome = Outcome::Failed(rc, "open: " + file->error());
            continue;
        }
        file->SetUp(outcome);
        if (outcome.kind == Outcome::Ok) return file;
        if (outcome.kind == Outcome::NotOurs) return nullptr;
    }
    return nullptr;
}

PrefsFile::~PrefsFile() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_close_v2(db_);
}

void PrefsFile::SetUp(Outcome& outcome) {
    auto failed = [&](int rc, const std::string& what) {
        Fail(rc);
        outcome = Outcome::Failed(rc, what + ": " + error_);
    };
    sqlite3_extended_result_codes(db_, 1);
    // Until the file proves sound and ours, closing must not fold a leftover -wal into it
    // nor delete the -wal: a file that goes aside takes both as they are.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Look before writing anything, so that a file that is not ours stays unchanged.
    std::string text;
    int rc = CheckStructure(text);
    if (rc != SQLITE_OK) return failed(rc, "check");
    if (!text.empty()) {
        outcome = {Outcome::Damaged, SQLITE_CORRUPT, "integrity check: " + text};
        return;
    }
    if ((rc = QueryText(db_, "PRAGMA application_id", text)) != SQLITE_OK)
        return failed(rc, "check");
    long long appId = std::strtoll(text.c_str(), nullptr, 10);
    if (appId != 0 && appId != kApplicationId) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08llx", appId & 0xffffffffLL);
        outcome = {Outcome::NotOurs, SQLITE_OK, "its application id is 0x" + std::string(hex)};
        return;
    }
    if ((rc = ReadSchema(outcome)) != SQLITE_OK) return failed(rc, "reading the schema");
    if (outcome.kind == Outcome::NotOurs) return;
    outcome = {};
    if (!forWriting_) return;

    if (!hasTable_) {
        // Taken with the write lock at once, and only if no copy that opened the new file at
        // the same moment made it first (SQLite keeps the text without "IF NOT EXISTS").
        std::string create = std::string("BEGIN IMMEDIATE; ") + kTableSql +
                             "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; COMMIT";
        create.replace(create.find("CREATE TABLE"), 12, "CREATE TABLE IF NOT EXISTS");
        if ((rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            failed(rc, "creating the table");
            if (!sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        hasTable_ = true;
    } else if (appId == 0) {
        std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId);
        if ((rc = sqlite3_exec(db_, stamp.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
            return failed(rc, "stamping the file");
    }

    // The game flushes after every write, up to twenty times a second while the ball smashes
    // rings, and it does so on the game thread. With a write-ahead log and synchronous=NORMAL
    // a commit appends to the -wal file without waiting for the disk (about 30 us here,
    // against 270 us for synchronous=FULL and about 1 ms with a rollback journal). The file
    // stays consistent after a crash or a kill; only a power cut can drop the last commits,
    // which costs at most the last few points of a score.
    std::string mode;
    if ((rc = QueryText(db_, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK)
        return failed(rc, "set up");
    if (mode != "wal")
        Log::Warning("preferences: " + std::string(sqlite3_db_filename(db_, "main")) +
                     " cannot use a write-ahead log (journal mode " + mode +
                     "); commits will be slower");
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK)
        return failed(rc, "set up");
    for (auto [stmt, sql] :
         {std::pair{&upsert_,
                    "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
          std::pair{&delete_, "DELETE FROM prefs WHERE key = ?1"}}) {
        if ((rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) !=
            SQLITE_OK)
            return failed(rc, "set up");
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

int PrefsFile::CheckStructure(std::string& problem) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    problem.clear();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string_view line = Text(sqlite3_column_text(st, 0));
        // A row that breaks a constraint is one bad value, which ReadAll leaves out; the
        // rest of the file is sound.
        if (line == "ok" || line.rfind("CHECK constraint failed in ", 0) == 0 ||
            line.rfind("NULL value in ", 0) == 0)
            continue;
        problem = line;
        for (char& c : problem)
            if (c == '\n') c = ' ';
        break;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PrefsFile::ReadSchema(Outcome& outcome) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT type, name, sql FROM sqlite_schema", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    std::string alien;
    int aliens = 0;
    hasTable_ = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string type(Text(sqlite3_column_text(st, 0)));
        std::string_view name = Text(sqlite3_column_text(st, 1));
        if (type == "table" && name == "prefs" && Text(sqlite3_column_text(st, 2)) == kTableSql) {
            hasTable_ = true;
            continue;
        }
        // SQLite's own tables (statistics, sequences) and the key's index
        if ((type == "table" && name.rfind("sqlite_", 0) == 0) ||
            (type == "index" && name == kTableIndex))
            continue;
        bool known = type == "table" || type == "index" || type == "view" || type == "trigger";
        if (++aliens <= 3)
            alien += (alien.empty() ? "" : ", ") + (known ? type : Quoted(type)) + " " +
                     Quoted(name) + (name == "prefs" ? " of another layout" : "");
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return rc;
    if (aliens > 3) alien += " and " + std::to_string(aliens - 3) + " more";
    if (aliens) outcome = {Outcome::NotOurs, SQLITE_OK, "it holds " + alien};
    return SQLITE_OK;
}

int PrefsFile::ReadAll(Values& out, std::vector<std::string>& problems) {
    if (!hasTable_) return SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            problems.push_back("a row without a key");
            continue;
        }
        const void* k = sqlite3_column_blob(st, 0);
        std::string key(k ? static_cast<const char*>(k) : "",
                        static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        std::string why;
        if (auto v = RowValue(st, Text(sqlite3_column_text(st, 1)), why))
            out.Set(key, std::move(*v));
        else
            problems.push_back(Quoted(key) + " holds " + why);
    }
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PrefsFile::Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PrefsFile::Commit(const Changes& changes) {
    int rc = Transaction(changes);
    if ((rc & 0xff) == SQLITE_FULL &&
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) ==
            SQLITE_OK) {
        // The log ran into the end of the disk. Folded into the database, it starts again
        // from its first byte, in space the file already has, so a full disk can still take
        // the game's small commits.
        rc = Transaction(changes);
    }
    return rc;
}

int PrefsFile::Transaction(const Changes& changes) {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    for (const auto& [key, value] : changes) {
        sqlite3_stmt* st = value ? upsert_ : delete_;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (const int* i = std::get_if<int>(&*value)) {
                sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
                sqlite3_bind_int64(st, 3, *i);
            } else if (const float* f = std::get_if<float>(&*value)) {
                sqlite3_bind_text(st, 2, "float", -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 3, static_cast<double>(*f));
            } else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_text(st, 2, "string", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
        }
        if ((rc = Step(st)) != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK &&
        (rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK)
        Fail(rc);
    // A commit refused on a lock leaves the transaction open; the changes come again next time.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

int PrefsFile::Fail(int rc) {
    error_ = db_ && sqlite3_errcode(db_) != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return rc;
}

std::string PrefsFile::journalMode() {
    std::string mode;
    QueryText(db_, "PRAGMA journal_mode", mode);
    return mode;
}

int PrefsFile::synchronous() {
    std::string level;
    QueryText(db_, "PRAGMA synchronous", level);
    return level.empty() ? -1 : std::stoi(level);
}

}  // namespace rf
