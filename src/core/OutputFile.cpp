/*
 * Open creates the temporary file and holds its descriptor, Write and WriteAt fill it, and Commit
 * flushes, closes and renames it, in that order. The first failure stays in error_, turns later
 * writes into no-ops and makes Commit fail, so callers need to check only Open and Commit. Abandon
 * drops whatever is pending; it also runs at the start of Open, after a failed Commit and in the
 * destructor.
 */
#include "core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace rf {

namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr int kNameTries = 100;

// Six letters or digits, different in every call and every process.
std::string UniqueSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One state per thread, so no lock is needed.
    thread_local uint64_t state = [] {
        std::random_device rd;
        uint64_t seed = (uint64_t{rd()} << 32) ^ rd();
        seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return seed ^ (static_cast<uint64_t>(::getpid()) << 17);
    }();
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of this kind of generator repeat quickly, so high bits are folded in before the
    // remainders are taken.
    uint64_t x = state ^ (state >> 29);
    std::string s;
    for (int i = 0; i < 6; ++i, x /= 62) s += kChars[x % 62];
    return s;
}

std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::string CheckRegularOrAbsent(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};  // absent, or the open will say why
    if (S_ISREG(st.st_mode)) return {};
    const char* kind = S_ISLNK(st.st_mode)    ? "a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "a named pipe"
                       : S_ISDIR(st.st_mode)  ? "a folder"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    return std::string("not a regular file (") + kind + ")";
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file, whatever name led to it.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea),
                          cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

bool IsTemporaryName(std::string_view fileName) {
    size_t at = fileName.rfind(kTempMark);
    // The 6 must match the length UniqueSuffix produces. In "a.tmp-Ab12Cd" the mark starts at 1
    // and 12 - 1 = 5 + 6; the six characters themselves are not checked.
    return at != std::string_view::npos && fileName.size() - at == kTempMark.size() + 6;
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const std::string& path, std::string* why) {
    Abandon();
    error_.clear();
    if (std::string bad = CheckRegularOrAbsent(path); !bad.empty()) {
        if (why) *why = path + ": " + bad;
        return false;
    }
    // A new file under a name nobody has: O_EXCL fails on anything already there, a link
    // included, so the write can go nowhere else.
    for (int i = 0; i < kNameTries; ++i) {
        // The name stays in the target's folder because rename cannot move a file between file
        // systems.
        std::string temp = path + std::string(kTempMark) + UniqueSuffix();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            path_ = path;
            temp_ = std::move(temp);
            return true;
        }
        // Only a name clash is worth another suffix; a missing folder or a denied permission would
        // fail the same way again.
        if (errno != EEXIST) break;
    }
    if (why) *why = path + ": " + Reason("cannot create a file beside it");
    return false;
}

void OutputFile::Failed(const char* what) {
    // Later failures are often consequences of the first, so the first is kept. It must be
    // recorded before another call changes errno.
    if (error_.empty()) error_ = Reason(what);
}

void OutputFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0 || !error_.empty()) return;
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = ::write(fd_, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed("writing");
        }
        // A write may take only part of the data: if 4 of 10 bytes go out, the loop continues with
        // the other 6.
        p += n;
        bytes -= static_cast<size_t>(n);
    }
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t bytes) {
    if (fd_ < 0 || !error_.empty()) return;
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        // pwrite leaves the file position alone, so a later Write still continues where the
        // previous Write ended.
        ssize_t n = ::pwrite(fd_, p, bytes, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed("writing");
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        bytes -= static_cast<size_t>(n);
    }
}

bool OutputFile::Commit(std::string* why) {
    if (fd_ < 0) {
        if (why) *why = path_.empty() ? "no file open" : path_ + ": already closed";
        return false;
    }
    // Where the disk is full the data may only fail to reach it here, at the flush or the
    // close (network file systems), so both count.
    if (error_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) Failed("writing it to the disk");
    // The close runs even after an earlier failure, so the descriptor is not leaked.
    if (::close(fd_) != 0 && error_.empty()) Failed("closing");
    // Cleared even when close failed: the number may already belong to another file, which Abandon
    // would then close.
    fd_ = -1;
    if (error_.empty() && ::rename(temp_.c_str(), path_.c_str()) != 0) Failed("moving it in place");
    if (error_.empty()) {
        // With no temporary name left, the destructor's Abandon has nothing to remove.
        temp_.clear();
        return true;
    }
    if (why) *why = path_ + ": " + error_;
    Abandon();
    return false;
}

void OutputFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why) {
    OutputFile out;
    if (!out.Open(path, why)) return false;
    out.Write(bytes.data(), bytes.size());
    return out.Commit(why);
}

}  // namespace rf
