// A fresh folder per test with the log lines said meanwhile, a second connection to a
// store's file, whole-file reads and writes, and the writes of a game in play: what the
// preference store tests share.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace prefs_test {

namespace fs = std::filesystem;
using rf::Log::Level;

// A fresh folder per test, and the log lines said meanwhile.
struct PrefsFixture {
    fs::path dir;
    std::vector<std::pair<Level, std::string>> logged;
    int sub = 0;

    PrefsFixture() {
        std::string tmpl = (fs::temp_directory_path() / "ringfall-prefs-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        sub = rf::Log::Subscribe(
            [this](Level l, const std::string& m) { logged.emplace_back(l, m); });
    }
    ~PrefsFixture() {
        rf::Log::Unsubscribe(sub);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string db() const { return (dir / "prefs.db").string(); }
    bool LoggedAt(Level level, const std::string& part) const {
        for (auto& [l, m] : logged)
            if (l == level && m.find(part) != std::string::npos) return true;
        return false;
    }
    // Files in the folder whose name starts with prefix.
    std::vector<fs::path> Named(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The store's table, as every file the game made holds it.
const char* const kOurTable =
    "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')), value)";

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
        sqlite3_finalize(st);
        return out;
    }
};

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The game's writes while it plays: a level won, then a flushed point for each of 40 rings.
inline void PlayLevels(rf::PrefStore& s, int levels) {
    for (int i = 0; i < levels; ++i) {
        s.SetInt("curr_level", s.GetInt("curr_level", 1) + 1);
        s.Flush();
        for (int r = 0; r < 40; ++r) {
            s.SetInt("scores", s.GetInt("scores") + 1);
            s.Flush();
        }
    }
}

}  // namespace prefs_test
