#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/OutputFile.h"

namespace rf {

namespace {

// The process that holds the lock, as it wrote itself into the file; "" when unknown.
std::string Holder(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string s = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char c : s)
        if (c < '0' || c > '9') return "";
    return s;
}

}  // namespace

FolderLock::Result FolderLock::Take(const std::string& dir, std::unique_ptr<FolderLock>& out,
                                    std::string* why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string path = (std::filesystem::path(dir) / kFileName).string();
    if (std::string bad = CheckRegularOrAbsent(path); !bad.empty()) {
        *why = path + ": " + bad + "; the game needs a plain lock file there (remove it)";
        return Result::Unusable;
    }
    // Without blocking and without following a link: what was checked above may have been
    // swapped since.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP) {
            *why = path +
                   ": not a regular file (a symbolic link); the game needs a plain lock "
                   "file there (remove it)";
            return Result::Unusable;
        }
        // The folder takes no files (read-only, full, not there): the store says so itself.
        why->clear();
        return Result::NoLock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = path + ": not a regular file; the game needs a plain lock file there (remove it)";
        return Result::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        std::string holder = err == EWOULDBLOCK ? Holder(fd) : "";
        ::close(fd);
        if (err == EWOULDBLOCK) {
            *why = "the data folder " + dir + " is in use by another copy of the game" +
                   (holder.empty() ? "" : " (process " + holder + ")") +
                   "; close it, or give this one another --data-dir";
            return Result::InUse;
        }
        *why = "cannot lock " + path + " (" + std::strerror(err) + ")";
        return Result::NoLock;
    }
    // Who holds it, for the message of the next copy; the lock does not depend on it.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    out.reset(new FolderLock(fd));
    return Result::Held;
}

FolderLock::~FolderLock() {
    ::close(fd_);  // drops the lock
}

}  // namespace rf
