// One SQLite connection to the preference file: opens and checks it, reads every row and
// commits a batch of changes in one transaction. What to do when that fails is the store's
// business (SqlitePrefStore).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rf {

class PrefsFile {
public:
    using Value = Prefs::Value;
    using Values = Prefs::Values;
    using Changes = std::map<std::string, std::optional<Value>>;  // nullopt: delete the key

    struct Outcome {
        enum Kind {
            Ok,           // open for reading and writing
            Unavailable,  // I/O, full disk, permission or lock: the file itself may be fine
            Damaged,      // SQLite says it is not a database or is malformed
            NotOurs,      // a sound database of another program, or with things we did not make
        } kind = Ok;
        int rc = 0;          // the SQLite result code behind Unavailable and Damaged
        std::string detail;  // what is wrong, for the log

        // Damaged or Unavailable, as SQLite's code rc says.
        static Outcome Failed(int rc, std::string detail);
    };

    // Opens path for reading and writing, creating an empty store when the file is new or
    // empty; waits up to lockWaitMs for another program's lock. nullptr unless the outcome
    // is Ok.
    static std::unique_ptr<PrefsFile> Open(const std::string& path, int lockWaitMs,
                                           Outcome& outcome);
    // Opens path only to read it, also where the folder or the disk takes no writes: as an
    // unchanging file, which ignores locks, or, when a write-ahead log holds commits, first
    // read-only (if that fails the unchanging file misses the log's commits). nullptr
    // unless the outcome is Ok.
    static std::unique_ptr<PrefsFile> OpenToRead(const std::string& path, Outcome& outcome);
    ~PrefsFile();

    // Reads every row into out. A row whose value is not of its type (or out of the range of
    // int or float) is left out, with a sentence naming it added to problems. Returns the
    // SQLite result code.
    int ReadAll(Values& out, std::vector<std::string>& problems);
    // Writes the changes in one transaction; on failure nothing of them is kept in the file
    // and the code is returned.
    int Commit(const Changes& changes);
    const std::string& error() const { return error_; }  // SQLite's message for the last failure

    // The connection's settings as SQLite reports them ("wal"; 1 for NORMAL).
    std::string journalMode();
    int synchronous();

private:
    explicit PrefsFile(sqlite3* db) : db_(db) {}
    // Checks the file and, when opened for writing, makes it ready: the table, the stamp,
    // the journal and the statements. The result goes to outcome.
    void SetUp(Outcome& outcome);
    // Runs SQLite's quick check; problem is empty when the file's structure is sound.
    int CheckStructure(std::string& problem);
    // Looks for the table and for anything that is not ours (outcome NotOurs).
    int ReadSchema(Outcome& outcome);
    int Transaction(const Changes& changes);  // one try of Commit
    int Step(sqlite3_stmt* st);               // steps a write and resets it
    int Fail(int rc);                         // keeps SQLite's message for rc and returns rc

    sqlite3* db_;
    bool forWriting_ = false;
    bool hasTable_ = false;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::string error_;
};

}  // namespace rf
