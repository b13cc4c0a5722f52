// The installed package: the game's data as a directory or a zip archive, or files held in
// memory (tests, benchmarks). Files are named by their path inside the package, for example
// "assets/AssetBundles/dep.all".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Download.h"

namespace rf {

// A package that cannot be opened or a file in it that cannot be read; what() names it.
struct PackageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Package {
public:
    virtual ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Where the package was opened from: the {0} of package addresses.
    const std::string& path() const { return path_; }

    // Reads a whole file; throws PackageError. Safe to call from any thread.
    virtual std::vector<uint8_t> ReadFile(const std::string& inner) const = 0;
    virtual bool Exists(const std::string& inner) const = 0;
    // Paths of every file in the package, sorted.
    virtual std::vector<std::string> List() const = 0;

    // Starts reading inner on the package's reader thread; a memory package reads at once.
    std::shared_ptr<Download> StartRead(const std::string& inner);

    // Opens a directory, or a file through the first opener that takes it (by its content,
    // not its name); throws PackageError when none does.
    static std::shared_ptr<Package> Open(const std::string& path);

    // An opener of one archive format: the package at path, or nullptr when the file is not
    // of its format. It throws PackageError when the file is of its format but unusable.
    using Opener = std::shared_ptr<Package> (*)(const std::string& path);
    // Adds an opener (a backend's, chosen by the program); openers are tried in order.
    static void AddOpener(Opener opener);

    // Empty when inner is a plain relative path inside a package: no leading '/', no '\\',
    // no empty, "." or ".." parts, no control characters. Otherwise what is wrong.
    static std::string CheckInnerPath(const std::string& inner);

    // Largest file a package read accepts (512 MiB).
    static constexpr size_t kMaxFileSize = size_t{512} << 20;

protected:
    explicit Package(std::string path);
    // True when reads are cheap enough to finish inside StartRead (no thread).
    virtual bool readsAtOnce() const { return false; }
    // Finishes the queued reads and ends the reader thread. Every package type that reads on
    // the thread calls it first in its destructor, while its ReadFile still works.
    void StopReader();

private:
    struct Reader;
    std::string path_;
    std::unique_ptr<Reader> reader_;
};

}  // namespace rf
