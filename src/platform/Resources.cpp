/*
 * Keeps two folders per run, content and data, and does the game's file input and output on top of
 * them. The folders live in the run's Services as empty slots that are filled from the defaults on
 * first use, so a default is searched for once and then reused. ReadFile does the actual reading
 * and throws FileError; LoadText and ReadTextFile call it and turn the exception into nullopt, the
 * first with a log entry, the second with a reason for the caller. WriteTextFile makes the parent
 * folders and leaves the replacing of the file to WriteWholeFile.
 */
#include "platform/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Excerpt.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "platform/Services.h"

namespace fs = std::filesystem;

namespace rf::Resources {
namespace {

// The run's folders.
struct Folders {
    std::optional<std::string> content, data;  // the defaults until set
};

// The folder in slot: byDefault's until one is set.
const std::string& Folder(std::optional<std::string>& slot, std::string (*byDefault)()) {
    // The default is computed here and stays in the slot, so a later change of the environment has
    // no effect on a run that has already asked. The returned reference points into the slot:
    // setting the folder again changes or ends that string.
    if (!slot) slot = byDefault();
    return *slot;
}

// "" goes back to the default.
void SetFolder(std::optional<std::string>& slot, const std::string& dir) {
    if (dir.empty())
        slot.reset();
    else
        slot = dir;
}

// The reason, with its errno text, is built before the exception unwinds the caller, so closing a
// descriptor on the way out cannot change the message.
[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw FileError(PrintableLine(path, 512) + ": " + why);
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// The content folder next to the program (a build tree), or where an install put it; the
// working directory's content/ as the last resort.
std::string DefaultContentDir() {
    std::error_code ec;
    // The link names the running program itself, so the search does not depend on the directory it
    // was started from.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A folder counts only if it holds scene.json. For a program in /usr/bin the second
        // candidate is /usr/bin/../share/ringfall/content, which lexically_normal shortens to
        // /usr/share/ringfall/content.
        fs::path dir = exe.parent_path();
        for (const fs::path& c : {dir / "content", dir / ".." / "share" / "ringfall" / "content"})
            if (fs::is_regular_file(c / "scene.json", ec)) return c.lexically_normal().string();
    }
    return "content";
}

std::string DefaultDataDir() {
    // XDG base directories: a relative or empty XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "ringfall").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (fs::path(home) / ".local" / "share" / "ringfall").string();
    Log::Warning("neither XDG_DATA_HOME nor HOME is set; keeping data in ./ringfall-data");
    return "ringfall-data";
}

const std::string& ContentDir(Services& run) {
    return Folder(run.Get<Folders>().content, &DefaultContentDir);
}
void SetContentDir(Services& run, const std::string& dir) {
    SetFolder(run.Get<Folders>().content, dir);
}

std::optional<std::string> LoadText(Services& run, const std::string& name) {
    if (name.empty()) return std::nullopt;
    // The .json file wins over a .txt of the same name. Once a file exists the search ends with
    // it: if it cannot be read, the .txt is not tried in its place.
    for (const char* ext : {".json", ".txt"}) {
        fs::path p = fs::path(ContentDir(run)) / (name + ext);
        std::error_code ec;
        if (!fs::exists(p, ec)) continue;
        try {
            return ReadFile(p.string());
        } catch (const FileError& e) {
            Log::Error(std::string("resource \"") + name + "\": " + e.what());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

const std::string& DataDir(Services& run) {
    return Folder(run.Get<Folders>().data, &DefaultDataDir);
}

void SetDataDir(Services& run, const std::string& dir) {
    SetFolder(run.Get<Folders>().data, dir);
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* why) {
    std::error_code ec;
    fs::path target(path);
    // A bare file name has no parent path and needs no folder. For folders that exist already
    // create_directories reports no error, so repeated writes pass through here.
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            if (why)
                *why = PrintableLine(path, 512) + ": cannot create its folder: " + ec.message();
            return false;
        }
    }
    return WriteWholeFile(path, text, why);
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* why) {
    if (why) why->clear();
    try {
        return ReadFile(path);
    } catch (const FileError& e) {
        // lstat looks at the name itself, so a link whose target is gone still counts as something
        // there and gets a reason. Only when the name does not exist does *why stay empty, which
        // lets a caller tell a first run from a broken file.
        struct stat st {};
        if (why && (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)) *why = e.what();
        return std::nullopt;
    }
}

// A larger unit is used only when it divides the size evenly, so the text is exact: 4194304 gives
// "4 MiB", 1536 gives "1536 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string ReadFile(const std::string& path, size_t maxBytes) {
    // Opened without blocking and checked on the open file: a pipe put where the file was
    // must neither stall the open nor be read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        Refuse(path, errno == ENOENT ? "no such file"
                                     : std::string("cannot open: ") + std::strerror(errno));
    // Refuse leaves by throwing, so the descriptor is closed by a destructor, on the failing paths
    // as well as on the normal return.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) Refuse(path, std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) Refuse(path, "not a regular file");
    if (static_cast<uintmax_t>(st.st_size) > maxBytes)
        Refuse(path, "larger than the limit of " + SizeText(maxBytes));
    // The size is only a hint (the file may grow while it is read): never read past the limit.
    std::string out;
    // Reserved only after the size check, so the reservation cannot exceed maxBytes.
    out.reserve(static_cast<size_t>(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            Refuse(path, std::string("cannot read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        // Checked before the append, so out stays within the limit. A file of exactly maxBytes
        // passes; one byte more is refused.
        if (out.size() + static_cast<size_t>(n) > maxBytes)
            Refuse(path, "larger than the limit of " + SizeText(maxBytes));
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace rf::Resources
