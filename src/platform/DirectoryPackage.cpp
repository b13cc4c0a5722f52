/*
 * Serves package files straight from a directory, with inner paths taken relative to the package's
 * path. ReadFile reports each problem as a PackageError naming the package, while Exists and List
 * do not report errors.
 */
#include "platform/DirectoryPackage.h"

#include <algorithm>
#include <filesystem>

#include "core/ReadFile.h"

namespace rf {

namespace fs = std::filesystem;

std::vector<uint8_t> DirectoryPackage::ReadFile(const std::string& inner) const {
    // Must come before the join: with std::filesystem, an absolute right-hand path would replace
    // the package directory.
    if (std::string bad = CheckInnerPath(inner); !bad.empty())
        throw PackageError(path() + ": " + bad);
    fs::path file = fs::path(path()) / inner;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw PackageError(path() + ": no file \"" + inner + "\"");
    uintmax_t size = fs::file_size(file, ec);
    if (ec) throw PackageError(path() + ": cannot read \"" + inner + "\": " + ec.message());
    // Checked before the read, so an oversized file is not loaded first.
    if (size > kMaxFileSize)
        throw PackageError(path() + ": \"" + inner + "\" is larger than " +
                           std::to_string(kMaxFileSize) + " bytes");
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file.string(), bytes, static_cast<size_t>(size)))
        throw PackageError(path() + ": cannot open \"" + inner + "\"");
    if (bytes.size() != size)
        throw PackageError(path() + ": \"" + inner + "\" changed while it was read");
    return bytes;
}

bool DirectoryPackage::Exists(const std::string& inner) const {
    std::error_code ec;
    return CheckInnerPath(inner).empty() && fs::is_regular_file(fs::path(path()) / inner, ec);
}

std::vector<std::string> DirectoryPackage::List() const {
    std::vector<std::string> out;
    std::error_code ec;
    // An iteration error ends the loop and keeps what was found so far; a directory that cannot be
    // opened gives an empty list.
    for (auto it = fs::recursive_directory_iterator(path(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            out.push_back(fs::relative(it->path(), path(), ec).generic_string());
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace rf
