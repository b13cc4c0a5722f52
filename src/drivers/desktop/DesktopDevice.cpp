/*
 * Answers questions about the machine from system files and calls, with "desktop" as the fallback,
 * and opens addresses by starting an external program. Each started program gets a thread that
 * waits for its exit, held until the device is destroyed.
 */
#include "drivers/desktop/DesktopDevice.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/WebAddress.h"

extern char** environ;

namespace rf {

namespace {

// A file that is missing or unreadable gives an empty string, as does a line of spaces alone, so
// model needs just one check.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

class DesktopDevice : public DeviceBackend {
public:
    explicit DesktopDevice(std::string opener) : opener_(std::move(opener)) {}

    // Waits for the openers still running, so none is left a zombie.
    ~DesktopDevice() override {
        for (std::thread& t : reapers_) t.join();
    }

    std::string model() const override {
        std::string product = FirstLine("/sys/class/dmi/id/product_name");
        return product.empty() ? "desktop" : product;
    }

    std::string name() const override {
        // Zero filled and passed one byte short, so even a name cut at 255 bytes stays terminated.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "desktop";
        return host;
    }

    // True means that the opener was started, not that it managed to show the address.
    bool OpenUrl(const std::string& url) override {
        // The address is one argument of the opener: no shell ever reads it.
        std::vector<char*> argv{const_cast<char*>(opener_.c_str()), const_cast<char*>(url.c_str()),
                                nullptr};
        pid_t pid = 0;
        // A bare name is looked up in PATH, while one with a slash is used as a path. Both calls
        // return the error number, hence strerror(err) below rather than errno.
        int err = opener_.find('/') == std::string::npos
                      ? posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ)
                      : posix_spawn(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ);
        if (err != 0) {
            Log::Warning("cannot open " + QuoteForLog(url) + ": starting " + opener_ + " failed (" +
                         std::strerror(err) + ")");
            return false;
        }
        reapers_.emplace_back([pid] {
            int status = 0;
            // A signal can interrupt the wait before the child has ended, so EINTR tries again.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        });
        return true;
    }

private:
    std::string opener_;
    std::vector<std::thread> reapers_;
};

}  // namespace

std::unique_ptr<DeviceBackend> CreateDesktopDevice(const std::string& opener) {
    return std::make_unique<DesktopDevice>(opener);
}

}  // namespace rf
