// A package that is a directory of files (the unpacked installed data).
#pragma once

#include "platform/Package.h"

namespace rf {

class DirectoryPackage : public Package {
public:
    explicit DirectoryPackage(std::string dir) : Package(std::move(dir)) {}
    ~DirectoryPackage() override { StopReader(); }

    std::vector<uint8_t> ReadFile(const std::string& inner) const override;
    bool Exists(const std::string& inner) const override;
    std::vector<std::string> List() const override;
};

}  // namespace rf
