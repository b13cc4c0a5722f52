// The preference store on an SQLite file (PrefsFile). The values live in memory, read from
// the file when the store opens; Flush writes what changed since the last good commit in
// one transaction. While the file takes no writes (full disk, read-only file or folder, a
// lock, an I/O error) the game plays on from memory, each kind of problem is logged once,
// and every Flush tries the file again.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "drivers/sqlite/PrefsFile.h"
#include "platform/Prefs.h"

namespace rf {

namespace Prefs {
// Opens (or creates, with its folders) the SQLite store at path. A file SQLite calls not a
// database, or malformed, is moved aside to path + ".corrupt-<time>" with a log line, and a
// fresh store is started. A file that cannot be opened or written for now (disk full, no
// permission, locked, I/O error) is left as it is: the game plays on from what could be
// read, or the defaults, kept in memory; that is logged once and the file is tried again at
// each Flush. A database of another program is never written; its settings last the session.
std::unique_ptr<PrefStore> CreateSqliteStore(const std::string& path);
}  // namespace Prefs

class SqlitePrefStore : public MappedPrefStore {
public:
    // Opens (or creates, with its folders) the file; see Prefs::CreateSqliteStore.
    explicit SqlitePrefStore(std::string path);
    ~SqlitePrefStore() override;  // flushes, and says what could not be saved

    void SetInt(const std::string& key, int v) override { Write(key, v); }
    void SetFloat(const std::string& key, float v) override { Write(key, v); }
    void SetString(const std::string& key, const std::string& v) override { Write(key, v); }
    void DeleteKey(const std::string& key) override;
    void Flush() override;

    const std::string& path() const { return path_; }
    bool saved() const { return unsaved_.empty(); }  // every write so far is in the file
    // The connection's settings as SQLite reports them ("wal"; 1 for NORMAL); "" and -1
    // while the file is not open for writing.
    std::string journalMode() { return file_ ? file_->journalMode() : ""; }
    int synchronous() { return file_ ? file_->synchronous() : -1; }

private:
    void Write(const std::string& key, Prefs::Value v);
    // Opens the file for writing and merges what it holds with the values in memory; moves
    // a damaged file aside. Leaves file_ empty when the file takes no writes for now.
    void Connect();
    // Takes in what the file holds: everything when the values in memory did not come from
    // it, else what has not changed here since.
    void Adopt(const Prefs::Values& inFile, const std::vector<std::string>& problems);
    // Logs msg unless a problem of the same kind (SQLite's primary code) was logged since
    // the last good commit.
    void Trouble(int rc, const std::string& msg);
    std::string CannotSave(const std::string& why) const;  // the line for a failed write

    std::string path_;
    std::unique_ptr<PrefsFile> file_;  // open for writing, or empty
    PrefsFile::Changes unsaved_;       // written here and not yet committed to the file
    bool known_ = false;               // values_ came from the file (false: defaults only)
    bool opened_ = false;              // the first Connect is over
    bool refused_ = false;             // not our file: it is never written
    std::set<int> reported_;           // kinds of problem logged since the last good commit
    bool busySaid_ = false;            // another program's lock was logged (once a run)
    std::set<std::string> badRows_;    // unreadable rows already logged
};

}  // namespace rf
