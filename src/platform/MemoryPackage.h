// A package whose files are held in memory; reads finish at once. Tests and benchmarks.
#pragma once

#include <map>
#include <mutex>

#include "platform/Package.h"

namespace rf {

class MemoryPackage : public Package {
public:
    explicit MemoryPackage(std::string label) : Package(std::move(label)) {}

    void AddFile(const std::string& inner, std::vector<uint8_t> bytes);
    void RemoveFile(const std::string& inner);

    std::vector<uint8_t> ReadFile(const std::string& inner) const override;
    bool Exists(const std::string& inner) const override;
    std::vector<std::string> List() const override;

protected:
    bool readsAtOnce() const override { return true; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> files_;
};

}  // namespace rf
