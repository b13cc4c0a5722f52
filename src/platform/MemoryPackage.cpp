/*
 * Serves files from a sorted map, with one mutex around each access so that reader threads and
 * changes to the set can overlap.
 */
#include "platform/MemoryPackage.h"

namespace rf {

void MemoryPackage::AddFile(const std::string& inner, std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    // Replaces a file of the same name.
    files_[inner] = std::move(bytes);
}

void MemoryPackage::RemoveFile(const std::string& inner) {
    std::lock_guard lock(mutex_);
    files_.erase(inner);
}

std::vector<uint8_t> MemoryPackage::ReadFile(const std::string& inner) const {
    if (std::string bad = CheckInnerPath(inner); !bad.empty())
        throw PackageError(path() + ": " + bad);
    std::lock_guard lock(mutex_);
    auto it = files_.find(inner);
    if (it == files_.end()) throw PackageError(path() + ": no file \"" + inner + "\"");
    // The copy is made under the lock, so later changes to the map don't touch it.
    return it->second;
}

bool MemoryPackage::Exists(const std::string& inner) const {
    std::lock_guard lock(mutex_);
    return files_.count(inner) != 0;
}

std::vector<std::string> MemoryPackage::List() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // The map's key order gives the sorted list the base class promises.
    for (auto& [k, v] : files_) out.push_back(k);
    return out;
}

}  // namespace rf
