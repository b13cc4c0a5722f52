#include "platform/Resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/Services.h"

namespace fs = std::filesystem;

namespace rf::Resources {
namespace {

// The content folder next to the program (a build tree), or where an install put it; the
// working directory's content/ as the last resort.
std::string DefaultContentDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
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

// The current services' folders.
struct Folders {
    std::string content = DefaultContentDir();
    std::optional<std::string> data;  // the default until set
};
Folders& F() { return Services::Current().Get<Folders>(); }

std::string& ContentDirSlot() { return F().content; }
std::optional<std::string>& DataDirSlot() { return F().data; }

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

const std::string& ContentDir() { return ContentDirSlot(); }
void SetContentDir(const std::string& dir) { ContentDirSlot() = dir.empty() ? DefaultContentDir() : dir; }

std::optional<std::string> LoadText(const std::string& name) {
    if (name.empty()) return std::nullopt;
    for (const char* ext : {".json", ".txt"}) {
        fs::path p = fs::path(ContentDir()) / (name + ext);
        if (auto text = ReadTextFile(p.string())) return text;
    }
    return std::nullopt;
}

const std::string& DataDir() {
    auto& dir = DataDirSlot();
    if (!dir) dir = DefaultDataDir();
    return *dir;
}

void SetDataDir(const std::string& dir) {
    if (dir.empty())
        DataDirSlot().reset();
    else
        DataDirSlot() = dir;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return false;
    }
    // Write beside the target and rename over it, so a crash mid-write leaves the old file
    // whole instead of a truncated one.
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        fs::rename(tmp, target, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(tmp, ec);
    return ok;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

}  // namespace rf::Resources
