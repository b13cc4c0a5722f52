// The preference store on an SQLite file: one row per key with its type and value, every
// Flush one committed transaction.
#pragma once

#include <string>

#include "platform/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rf {

namespace Prefs {
// Opens (or creates, with its folders) the SQLite store at path. A corrupt or unreadable
// file is moved aside to path + ".corrupt-<time>" with a log line, and a fresh store is
// started. If even that fails the game gets an in-memory store and an error line.
std::unique_ptr<PrefStore> CreateSqliteStore(const std::string& path);
}  // namespace Prefs

class SqlitePrefStore : public PrefStore {
public:
    // Opens the file; on failure returns nullptr and sets error (and busy when the file is
    // only locked by another program, which is no reason to move it aside).
    static std::unique_ptr<SqlitePrefStore> Open(const std::string& path, std::string& error,
                                                 bool& busy);
    ~SqlitePrefStore() override;  // commits pending writes

    int GetInt(const std::string& key, int def) override;
    float GetFloat(const std::string& key, float def) override;
    std::string GetString(const std::string& key, const std::string& def) override;
    void SetInt(const std::string& key, int v) override;
    void SetFloat(const std::string& key, float v) override;
    void SetString(const std::string& key, const std::string& v) override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    void Flush() override;

    const std::string& path() const { return path_; }
    // The connection's settings as SQLite reports them ("wal"; 1 for NORMAL).
    std::string journalMode();
    int synchronous();

private:
    SqlitePrefStore(sqlite3* db, std::string path);
    bool Prepare(std::string& error);
    // Steps the select for key; true with the statement on its row when the key exists.
    bool Find(const std::string& key, const char* type);
    void Write(sqlite3_stmt* stmt, const std::string& what);
    void BeginIfNeeded();
    void Report(const std::string& what);

    sqlite3* db_;
    std::string path_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool inTransaction_ = false;
    std::string lastError_;  // the last error logged, so a failing disk logs once
};

}  // namespace rf
