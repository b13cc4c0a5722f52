// One copy of the game at a time in a data folder: an advisory lock (flock) on the file
// "ringfall.lock" in it, held while the object lives. The kernel drops it however the process
// ends, a kill included, so no stale lock is ever left behind; the file itself stays.
#pragma once

#include <memory>
#include <string>

namespace rf {

class FolderLock {
public:
    static constexpr const char* kFileName = "ringfall.lock";

    enum class Result {
        Held,      // this copy owns the folder
        InUse,     // another copy holds it
        Unusable,  // something that is not a regular file stands at the lock file's place
        NoLock,    // the folder takes no lock file (read-only, full), or its file system has
                   // no locks: the run goes on (in the first case nothing can be saved there
                   // either, and the store says so)
    };

    // Takes the lock on dir (made when missing) without waiting. Held fills out; InUse and
    // Unusable set *why to one line naming the folder or the file, NoLock only when the file
    // system has no locks (else it leaves *why empty).
    static Result Take(const std::string& dir, std::unique_ptr<FolderLock>& out, std::string* why);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace rf
