#include "platform/sqlite/SqlitePrefStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace rf {

namespace {

// Waiting for another program's lock at open, milliseconds. A second copy of the game
// holds the lock only for the length of one commit.
constexpr int kBusyTimeoutMs = 100;

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string ErrorText(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg.empty() ? sqlite3_errstr(rc) : msg;
}

// Runs a statement that returns at most one interesting text value (a pragma) and gives it.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the unusable file (and the journal files that belong to it, which SQLite would
// otherwise replay into the fresh store) to a free ".corrupt-<time>" name.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    std::string base = path + ".corrupt-" + Timestamp();
    aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code sec;
        if (fs::exists(fs::symlink_status(path + suffix, sec))) fs::rename(path + suffix, aside + suffix, sec);
    }
    return true;
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const std::string& path, std::string& error,
                                                       bool& busy) {
    busy = false;
    sqlite3* db = nullptr;
    // One connection, used from the game thread only: no mutexes needed.
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code, const std::string& what) {
        error = what + ": " + ErrorText(db, code);
        busy = IsBusy(code);
        sqlite3_close(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file proves sound, closing must not fold a leftover -wal into it or delete
    // the -wal: both go aside as they are.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Look before writing anything, so a file that is not ours is moved aside unchanged.
    std::string check;
    if ((rc = QueryText(db, "PRAGMA quick_check", check)) != SQLITE_OK) return fail(rc, "check");
    if (check != "ok") {
        error = "integrity check: " + check;
        sqlite3_close(db);
        return nullptr;
    }
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs ("
                      " key TEXT PRIMARY KEY NOT NULL,"
                      " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
                      " value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "create table");
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db, path));
    if (!store->Prepare(error)) {
        error = "unexpected layout: " + error;
        return nullptr;  // the store's destructor closes db
    }

    // The game flushes after every write, up to twenty times a second while the ball smashes
    // rings, and it does so on the game thread. With a write-ahead log and synchronous=NORMAL
    // a commit appends to the -wal file without waiting for the disk (about 30 us here,
    // against 270 us for synchronous=FULL and about 1 ms with a rollback journal). The file
    // stays consistent after a crash or a kill; only a power cut can drop the last commits,
    // which costs at most the last few points of a score.
    std::string mode;
    if ((rc = QueryText(db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) {
        error = "set up: " + ErrorText(db, rc);
        busy = IsBusy(rc);
        return nullptr;
    }
    if (mode != "wal")
        Log::Warning("preferences: " + path + " cannot use a write-ahead log (journal mode " + mode +
                     "); commits will be slower");
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        error = "set up: " + ErrorText(db, rc);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return store;
}

bool SqlitePrefStore::Prepare(std::string& error) {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } list[] = {
        {&select_, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&upsert_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (auto& s : list) {
        int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            error = ErrorText(db_, rc);
            return false;
        }
    }
    return true;
}

SqlitePrefStore::~SqlitePrefStore() {
    Flush();
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_close(db_);
}

void SqlitePrefStore::Report(const std::string& what) {
    std::string msg = "preferences: " + what + " failed on " + path_ + ": " + sqlite3_errmsg(db_);
    if (msg == lastError_) return;
    lastError_ = msg;
    Log::Error(msg);
}

bool SqlitePrefStore::Find(const std::string& key, const char* type) {
    sqlite3_reset(select_);
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        Report("reading \"" + key + "\"");
        return false;
    }
    if (!type) return true;
    const unsigned char* t = sqlite3_column_text(select_, 0);
    return t && std::string_view(reinterpret_cast<const char*>(t)) == type;
}

int SqlitePrefStore::GetInt(const std::string& key, int def) {
    int out = def;
    if (Find(key, "int")) {
        sqlite3_int64 v = sqlite3_column_int64(select_, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            out = static_cast<int>(v);
    }
    sqlite3_reset(select_);
    return out;
}

float SqlitePrefStore::GetFloat(const std::string& key, float def) {
    float out = def;
    if (Find(key, "float")) {
        // SQLite keeps NaN as NULL.
        out = sqlite3_column_type(select_, 1) == SQLITE_NULL
                  ? std::numeric_limits<float>::quiet_NaN()
                  : static_cast<float>(sqlite3_column_double(select_, 1));
    }
    sqlite3_reset(select_);
    return out;
}

std::string SqlitePrefStore::GetString(const std::string& key, const std::string& def) {
    std::string out = def;
    if (Find(key, "string")) {
        const void* p = sqlite3_column_blob(select_, 1);  // bytes as stored, NULs included
        int n = sqlite3_column_bytes(select_, 1);
        out = p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    sqlite3_reset(select_);
    return out;
}

bool SqlitePrefStore::HasKey(const std::string& key) {
    bool found = Find(key, nullptr);
    sqlite3_reset(select_);
    return found;
}

void SqlitePrefStore::BeginIfNeeded() {
    if (inTransaction_) return;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        inTransaction_ = true;
    else
        Report("starting a transaction");  // the write then commits on its own
}

void SqlitePrefStore::Write(sqlite3_stmt* stmt, const std::string& what) {
    BeginIfNeeded();
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) Report(what);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void SqlitePrefStore::SetInt(const std::string& key, int v) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 3, v);
    Write(upsert_, "writing \"" + key + "\"");
}

void SqlitePrefStore::SetFloat(const std::string& key, float v) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, "float", -1, SQLITE_STATIC);
    sqlite3_bind_double(upsert_, 3, static_cast<double>(v));
    Write(upsert_, "writing \"" + key + "\"");
}

void SqlitePrefStore::SetString(const std::string& key, const std::string& v) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, "string", -1, SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    Write(upsert_, "writing \"" + key + "\"");
}

void SqlitePrefStore::DeleteKey(const std::string& key) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Write(delete_, "deleting \"" + key + "\"");
}

void SqlitePrefStore::Flush() {
    if (!inTransaction_) return;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        lastError_.clear();
    } else {
        Report("commit");
    }
    // A commit that failed on a lock leaves the transaction open for the next Flush.
    inTransaction_ = !sqlite3_get_autocommit(db_);
}

std::string SqlitePrefStore::journalMode() {
    std::string mode;
    QueryText(db_, "PRAGMA journal_mode", mode);
    return mode;
}

int SqlitePrefStore::synchronous() {
    std::string level;
    QueryText(db_, "PRAGMA synchronous", level);
    return level.empty() ? -1 : std::stoi(level);
}

std::unique_ptr<PrefStore> Prefs::CreateSqliteStore(const std::string& path) {
    auto fallback = [&](const std::string& why) {
        Log::Error("preferences: " + why + "; settings will not be kept after this session");
        return CreateMemoryStore();
    };
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) return fallback("cannot create the folder " + parent.string() + " (" + ec.message() + ")");
    }

    std::string error;
    bool busy = false;
    if (auto store = SqlitePrefStore::Open(path, error, busy)) return store;
    if (busy) return fallback(path + " is locked by another program (" + error + ")");
    if (!fs::exists(fs::symlink_status(path, ec)))
        return fallback("cannot create " + path + " (" + error + ")");

    std::string aside, moveError;
    if (!MoveAside(path, aside, moveError))
        return fallback(path + " cannot be read (" + error + ") nor moved aside (" + moveError + ")");
    Log::Warning("preferences: " + path + " cannot be read (" + error + "); moved it to " + aside +
                 " and started with default settings");
    std::string retryError;
    if (auto store = SqlitePrefStore::Open(path, retryError, busy)) return store;
    return fallback("cannot create " + path + " (" + retryError + ")");
}

}  // namespace rf
