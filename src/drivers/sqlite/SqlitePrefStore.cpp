#include "drivers/sqlite/SqlitePrefStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "core/OutputFile.h"

namespace fs = std::filesystem;

namespace rf {

namespace {

// Waiting for another program's lock when the store opens, milliseconds. A second copy of
// the game holds the lock only for the length of one commit. Later tries do not wait: they
// run at a Flush, on the game thread.
constexpr int kLockWaitMs = 100;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the damaged file (and the journal files that belong to it, which SQLite would
// otherwise replay into the fresh store) to a free ".corrupt-<time>" name.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    std::string base = path + ".corrupt-" + Timestamp();
    aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code sec;
        if (fs::exists(fs::symlink_status(path + suffix, sec)))
            fs::rename(path + suffix, aside + suffix, sec);
    }
    return true;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(std::string path) : path_(std::move(path)) {
    Connect();
    opened_ = true;
}

SqlitePrefStore::~SqlitePrefStore() {
    Flush();
    if (!unsaved_.empty() && !refused_)
        Log::Error("preferences: " + std::to_string(unsaved_.size()) +
                   " change(s) could not be saved to " + path_);
}

void SqlitePrefStore::Write(const std::string& key, Prefs::Value v) {
    values_.Set(key, v);
    unsaved_[key] = std::move(v);
}

void SqlitePrefStore::DeleteKey(const std::string& key) {
    values_.Erase(key);
    unsaved_[key] = std::nullopt;
}

void SqlitePrefStore::Flush() {
    if (unsaved_.empty() || refused_) return;
    if (!file_) Connect();
    if (!file_ || unsaved_.empty()) return;
    int rc = file_->Commit(unsaved_);
    if (rc == SQLITE_OK) {
        unsaved_.clear();
        if (!reported_.empty()) Log::Info("preferences: saving to " + path_ + " again");
        reported_.clear();
        return;
    }
    Trouble(rc, CannotSave(file_->error()));
    // A full disk leaves the connection sound; anything else may mean the file changed
    // under it, so the next try opens the file afresh.
    if ((rc & 0xff) != SQLITE_FULL) file_.reset();
}

void SqlitePrefStore::Connect() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            Trouble(SQLITE_CANTOPEN,
                    "preferences: cannot create the folder " + parent.string() + " (" +
                        ec.message() +
                        "); the game goes on with its settings in memory and tries again later");
            return;
        }
    }

    // SQLite would wait for ever on a pipe, and follow a link to wherever it points: the
    // store's files are regular files or nothing, checked without opening them.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string file = path_ + suffix;
        if (std::string bad = CheckRegularOrAbsent(file); !bad.empty()) {
            refused_ = true;
            Log::Error("preferences: " + file + ": " + bad +
                       "; it is left as it is, and the settings are kept for this session only");
            return;
        }
    }

    bool existed = Exists(path_);
    PrefsFile::Outcome outcome;
    std::unique_ptr<PrefsFile> file;
    Prefs::Values inFile;
    std::vector<std::string> problems;
    for (bool movedAside = false;;) {
        file = PrefsFile::Open(path_, opened_ ? 0 : kLockWaitMs, outcome);
        if (file) {
            int rc = file->ReadAll(inFile, problems);
            if (rc != SQLITE_OK) {
                outcome = PrefsFile::Outcome::Failed(rc, "reading: " + file->error());
                file.reset();
            }
        }
        // Only what SQLite calls not a database, or malformed, goes aside; a file it could
        // not get at for now stays as it is.
        if (outcome.kind != PrefsFile::Outcome::Damaged || movedAside || !existed) break;
        std::string aside, error;
        if (!MoveAside(path_, aside, error)) {
            outcome.detail += "; it cannot be moved aside: " + error;
            break;
        }
        // An error, so that the player sees it: the saved progress is gone from the game.
        Log::Error("preferences: " + path_ + " cannot be read (" + outcome.detail +
                   "); moved it to " + aside +
                   (known_ ? " and started a new file" : " and started with default settings"));
        movedAside = true;
        inFile.Clear();
        problems.clear();
    }

    auto refuse = [&](const std::string& detail) {
        refused_ = true;
        Log::Error("preferences: " + path_ + " is not this game's settings file (" + detail +
                   "); it is left as it is, and the settings are kept for this session only");
    };
    if (outcome.kind == PrefsFile::Outcome::NotOurs) return refuse(outcome.detail);
    if (file) {
        Adopt(inFile, problems);
        file_ = std::move(file);
        return;
    }
    bool read = known_;
    if (!known_ && existed) {
        PrefsFile::Outcome readOutcome;
        if (auto reader = PrefsFile::OpenToRead(path_, readOutcome)) {
            inFile.Clear();
            problems.clear();
            if (reader->ReadAll(inFile, problems) == SQLITE_OK) {
                Adopt(inFile, problems);
                read = true;
            }
        } else if (readOutcome.kind == PrefsFile::Outcome::NotOurs) {
            return refuse(readOutcome.detail);
        }
    }
    if (opened_)
        Trouble(outcome.rc, CannotSave(outcome.detail));
    else
        Trouble(outcome.rc,
                "preferences: cannot open " + path_ + " for writing (" + outcome.detail + "); " +
                    (read ? "the game goes on with the settings read from it"
                          : "the game goes on with default settings") +
                    ", keeps them in memory, leaves the file as it is and tries it again later");
}

void SqlitePrefStore::Adopt(const Prefs::Values& inFile, const std::vector<std::string>& problems) {
    for (const std::string& p : problems)
        if (badRows_.insert(p).second)
            Log::Warning("preferences: " + path_ + ": " + p + "; it is not used");
    if (!known_) {
        // The session so far ran on defaults: what the file holds is the player's progress.
        if (opened_ && !inFile.empty())
            Log::Info("preferences: " + path_ +
                      " can be read again; the game goes on with its settings");
        for (const auto& [key, v] : inFile) {
            values_.Set(key, v);
            unsaved_.erase(key);
        }
    } else {
        // The session has its values: what the file holds now is never read into it (it may
        // be another copy's, written while this one could not get at the file). The file gets
        // every value of the session it does not hold as it is, so a new file (after the old
        // went aside) gets them all again.
        for (const auto& [key, v] : values_) {
            if (unsaved_.count(key)) continue;
            const Prefs::Value* there = inFile.Find(key);
            if (!there || *there != v) unsaved_[key] = v;
        }
    }
    known_ = true;
}

std::string SqlitePrefStore::CannotSave(const std::string& why) const {
    return "preferences: cannot save to " + path_ + " (" + why +
           "); the game goes on with its settings in memory and saves them once the file takes "
           "writes again";
}

void SqlitePrefStore::Trouble(int rc, const std::string& msg) {
    int kind = rc & 0xff;
    // Another program's lock may come and go with every commit: said once a run, not after
    // each commit that got through in between.
    if (kind == SQLITE_BUSY || kind == SQLITE_LOCKED) {
        if (!busySaid_) Log::Error(msg);
        busySaid_ = true;
        reported_.insert(kind);
        return;
    }
    if (reported_.insert(kind).second) Log::Error(msg);
}

std::unique_ptr<PrefStore> Prefs::CreateSqliteStore(const std::string& path) {
    return std::make_unique<SqlitePrefStore>(path);
}

}  // namespace rf
