// Our content bundle file: a versioned header with a checksum, then length-checked entries,
// each a named asset of one kind. The layout is described in docs/bundle-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rf {

enum class BundleAssetKind : uint8_t { Template = 1, Mesh = 2, Texture = 3, Sound = 4, Text = 5 };
const char* KindName(BundleAssetKind k);  // "template", "mesh", "texture", "sound", "text"
std::optional<BundleAssetKind> KindFromName(const std::string& name);

// A bundle file that breaks the format; offset is the byte where the fault was found.
struct BundleFormatError : std::runtime_error {
    BundleFormatError(size_t offset, const std::string& what);
    size_t offset;
};

// One entry of a parsed file: its data is bytes [offset, offset + size) of the file.
struct BundleEntry {
    BundleAssetKind kind;
    std::string name;
    size_t offset;
    size_t size;
};

namespace BundleFile {

inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 40;
inline constexpr size_t kEntryHeaderSize = 8;
inline constexpr size_t kMaxNameSize = 1024;

struct Source {
    BundleAssetKind kind;
    std::string name;
    std::vector<uint8_t> data;
};

// Empty when name can name an entry (1..1024 bytes of UTF-8, no control characters).
std::string CheckName(const std::string& name);

// The file for these entries, in order; throws std::invalid_argument for a bad or repeated
// name or an entry of 4 GiB or more.
std::vector<uint8_t> Write(const std::vector<Source>& entries);

// Checks every length, kind and name against the bytes and returns the entries in file
// order; throws BundleFormatError. verifyChecksum is off only where the checksum is known
// to be wrong on purpose (the fuzz targets).
std::vector<BundleEntry> Parse(std::span<const uint8_t> bytes, bool verifyChecksum = true);

}  // namespace BundleFile
}  // namespace rf
