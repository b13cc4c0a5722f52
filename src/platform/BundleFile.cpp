/*
 * Builds and reads bundle files, with numbers stored little-endian. Write lays out the entries
 * first, because the 40-byte header in front of them carries their count, total size and SHA-1.
 * Parse goes through the same layout in order: the header fields, then the 8-byte header, name and
 * data of each entry, then repeated names, leftover bytes and the checksum. Both put names through
 * CheckName, and the checksum covers the entries but not the header. Parsed entries hold positions
 * in the input, so the caller has to keep those bytes to reach the data.
 */
#include "platform/BundleFile.h"

#include <cstring>
#include <set>
#include <string_view>

#include "core/Excerpt.h"
#include "core/Hash.h"

namespace rf {

namespace {

constexpr char kMagic[4] = {'R', 'F', 'B', 'N'};

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

// Writes the lowest bytes of v, least significant first, so 40 in two bytes gives 28 00. Higher
// bits are dropped without notice, so a size has to be checked against its field before it comes
// here.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::string Offset(size_t o) {
    return "byte " + std::to_string(o) + ": ";
}

}  // namespace

const char* KindName(BundleAssetKind k) {
    switch (k) {
        case BundleAssetKind::Template:
            return "template";
        case BundleAssetKind::Mesh:
            return "mesh";
        case BundleAssetKind::Texture:
            return "texture";
        case BundleAssetKind::Sound:
            return "sound";
        case BundleAssetKind::Text:
            return "text";
    }
    return "unknown";
}

// The loop covers the values 1 to 5, so the text "unknown" never matches. A new kind needs a wider
// bound here and in Parse, and a case in KindName.
std::optional<BundleAssetKind> KindFromName(const std::string& name) {
    for (int k = 1; k <= 5; ++k)
        if (name == KindName(static_cast<BundleAssetKind>(k)))
            return static_cast<BundleAssetKind>(k);
    return std::nullopt;
}

BundleFormatError::BundleFormatError(size_t off, const std::string& what)
    : std::runtime_error(Offset(off) + what), offset(off) {}

namespace BundleFile {

std::string CheckName(const std::string& name) {
    if (name.empty()) return "an entry needs a name";
    if (name.size() > kMaxNameSize)
        return "the entry name is longer than " + std::to_string(kMaxNameSize) + " bytes";
    // Steps by whole UTF-8 sequences, so the control test looks at first bytes; later bytes of a
    // sequence are 0x80 or above and cannot match it. A NUL inside the name counts as a control
    // character. The test for a zero length also keeps the loop from standing still.
    for (size_t i = 0; i < name.size();) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return "the entry name holds a control character";
        size_t n = Utf8SequenceLength(name, i);
        if (n == 0) return "the entry name is not valid UTF-8";
        i += n;
    }
    return {};
}

std::vector<uint8_t> Write(const std::vector<Source>& entries) {
    std::vector<uint8_t> body;
    std::set<std::string> names;
    for (const Source& e : entries) {
        if (std::string bad = CheckName(e.name); !bad.empty())
            throw std::invalid_argument(bad + ": \"" + e.name + "\"");
        if (!names.insert(e.name).second)
            throw std::invalid_argument("two entries named \"" + e.name + "\"");
        if (e.data.size() > UINT32_MAX)
            throw std::invalid_argument("entry \"" + e.name + "\" is 4 GiB or more");
        Put(body, static_cast<uint8_t>(e.kind), 1);
        Put(body, 0, 1);
        Put(body, e.name.size(), 2);
        Put(body, e.data.size(), 4);
        body.insert(body.end(), e.name.begin(), e.name.end());
        body.insert(body.end(), e.data.begin(), e.data.end());
    }
    // The fields after the tag fall at bytes 4, 6, 8, 12 and 20, where Parse reads them; the
    // 20-byte digest ends the header at 40.
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put(out, kVersion, 2);
    Put(out, kHeaderSize, 2);
    Put(out, entries.size(), 4);
    Put(out, body.size(), 8);
    Hash::Sha1Digest sum = Hash::Sha1(body.data(), body.size());
    out.insert(out.end(), sum.begin(), sum.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<BundleEntry> Parse(std::span<const uint8_t> bytes, bool verifyChecksum) {
    const uint8_t* p = bytes.data();
    size_t size = bytes.size();
    if (size < 4 || std::memcmp(p, kMagic, 4) != 0)
        throw BundleFormatError(0, "not a bundle file (no \"RFBN\" tag; stored with another key?)");
    if (size < kHeaderSize)
        throw BundleFormatError(size, "the header is cut short (" + std::to_string(size) + " of " +
                                          std::to_string(kHeaderSize) + " bytes)");
    if (uint16_t v = U16(p + 4); v != kVersion)
        throw BundleFormatError(4, "format version " + std::to_string(v) +
                                       " is not supported (this build reads " +
                                       std::to_string(kVersion) + ")");
    if (uint16_t h = U16(p + 6); h != kHeaderSize)
        throw BundleFormatError(
            6, "header size " + std::to_string(h) + " is not " + std::to_string(kHeaderSize));
    uint32_t count = U32(p + 8);
    uint64_t bodySize = U64(p + 12);
    size_t have = size - kHeaderSize;
    if (bodySize != have)
        throw BundleFormatError(12, "the header gives " + std::to_string(bodySize) +
                                        " bytes of entries, the file holds " +
                                        std::to_string(have));
    // Keeps a false count from making reserve ask for huge memory: 100 bytes after the header have
    // room for at most 12 entry headers of 8 bytes.
    if (count > have / kEntryHeaderSize)
        throw BundleFormatError(8, "entry count " + std::to_string(count) + " cannot fit in " +
                                       std::to_string(have) + " bytes");

    std::vector<BundleEntry> entries;
    entries.reserve(count);
    std::set<std::string_view> names;
    // pos never passes size: each length is compared with size - pos before it is added, so
    // neither the subtraction nor the sum can wrap.
    size_t pos = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        std::string which = "entry " + std::to_string(i) + ": ";
        if (size - pos < kEntryHeaderSize) throw BundleFormatError(pos, which + "cut short");
        uint8_t kind = p[pos];
        if (kind < 1 || kind > 5)
            throw BundleFormatError(pos, which + "unknown kind " + std::to_string(kind));
        if (p[pos + 1] != 0) throw BundleFormatError(pos + 1, which + "reserved byte is not 0");
        size_t nameSize = U16(p + pos + 2);
        size_t dataSize = U32(p + pos + 4);
        // Holds the start of the entry, so that errors about lengths point at their fields, at + 2
        // and at + 4, after pos has moved on.
        size_t at = pos;
        pos += kEntryHeaderSize;
        if (nameSize > size - pos)
            throw BundleFormatError(at + 2, which + "name length " + std::to_string(nameSize) +
                                                " is larger than the " +
                                                std::to_string(size - pos) + " bytes left");
        std::string name(reinterpret_cast<const char*>(p + pos), nameSize);
        if (std::string bad = CheckName(name); !bad.empty())
            throw BundleFormatError(pos, which + bad);
        pos += nameSize;
        if (dataSize > size - pos)
            throw BundleFormatError(at + 4, which + "data length " + std::to_string(dataSize) +
                                                " is larger than the " +
                                                std::to_string(size - pos) + " bytes left");
        entries.push_back({static_cast<BundleAssetKind>(kind), std::move(name), pos, dataSize});
        pos += dataSize;
    }
    // The set holds views into the names, so it is filled once the entries are in their final
    // place; moving a short string could leave its view dangling. Data follows the name directly,
    // so offset minus the name's length is where the repeated name starts.
    for (const BundleEntry& e : entries)
        if (!names.insert(e.name).second)
            throw BundleFormatError(e.offset - e.name.size(),
                                    "two entries named \"" + e.name + "\"");
    if (pos != size)
        throw BundleFormatError(pos, std::to_string(size - pos) + " bytes after the last entry");
    // Comes last, so that a broken length or name is reported at its own byte rather than as a
    // checksum mismatch.
    if (verifyChecksum) {
        Hash::Sha1Digest sum = Hash::Sha1(p + kHeaderSize, have);
        if (std::memcmp(sum.data(), p + 20, sum.size()) != 0)
            throw BundleFormatError(20, "checksum mismatch: the bundle is damaged");
    }
    return entries;
}

}  // namespace BundleFile
}  // namespace rf
