// A package that is a zip archive (the installed data as shipped), read through libzip.
#pragma once

#include <mutex>

#include "platform/Package.h"

struct zip;

namespace rf {

class ZipPackage : public Package {
public:
    // Opens the archive; throws PackageError when it is missing or not a zip archive.
    explicit ZipPackage(std::string archive);
    ~ZipPackage() override;

    std::vector<uint8_t> ReadFile(const std::string& inner) const override;
    bool Exists(const std::string& inner) const override;
    std::vector<std::string> List() const override;

    // The package opener for zip archives (Package::AddOpener): nullptr when the file does
    // not start like a zip archive.
    static std::shared_ptr<Package> OpenIfZip(const std::string& path);

    // Writes files (inner path -> bytes) as a new archive, replacing any file at path.
    static void Write(const std::string& path,
                      const std::map<std::string, std::vector<uint8_t>>& files);

private:
    mutable std::mutex mutex_;  // a libzip archive handle is not thread-safe
    struct zip* archive_ = nullptr;
};

}  // namespace rf
