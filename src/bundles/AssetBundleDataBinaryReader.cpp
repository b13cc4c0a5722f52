/*
 * Decodes the binary dependency index in one forward pass. Read checks the tag, loads the name
 * table as views into the stream's bytes, then builds records until the bytes run out, handing
 * each to the base class through NewRecord and Add. Cursor does the bounds checks and turns bad
 * input into a BundleReadError that carries a byte offset. Each count is checked against the bytes
 * left before memory is reserved for it.
 */
#include "bundles/AssetBundleDataBinaryReader.h"

#include <cstring>
#include <string_view>

#include "bundles/BundleReadError.h"

namespace rf {

namespace {

// A read position over the bytes. It never passes the end, so left() cannot wrap below zero.
class Cursor {
public:
    Cursor(std::span<const uint8_t> b, size_t pos) : b_(b), pos_(pos) {}

    size_t pos() const { return pos_; }
    size_t left() const { return b_.size() - pos_; }
    bool atEnd() const { return pos_ == b_.size(); }

    [[noreturn]] void Fail(size_t at, const std::string& what) const {
        throw BundleReadError(BundleReadError::Unit::Byte, at, what);
    }

    // Joins the bytes by hand, so the result does not depend on the machine's byte order: 2C 01 00
    // 00 reads as 300.
    int32_t Int(const char* what) {
        if (left() < 4)
            Fail(pos_, std::string("the file ends inside ") + what + " (" + std::to_string(left()) +
                           " of 4 bytes)");
        const uint8_t* p = b_.data() + pos_;
        pos_ += 4;
        return static_cast<int32_t>(
            static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }

    // A view of the stream's bytes: valid until the stream is closed.
    std::string_view String(const char* what) {
        size_t at = pos_;
        uint32_t len = 0;
        // Each byte carries seven bits, lowest group first, and a set top bit means another
        // follows: AC 02 gives 0x2C + (2 << 7) = 300. Errors point at the first length byte, kept
        // in at.
        for (int shift = 0;; shift += 7) {
            if (atEnd()) Fail(at, std::string("the file ends inside the length of ") + what);
            if (shift == 35)
                Fail(at, std::string("the length of ") + what + " is longer than 5 bytes");
            uint8_t byte = b_[pos_++];
            len |= static_cast<uint32_t>(byte & 0x7f) << shift;
            if (shift == 28 && (byte & 0x70))
                Fail(at, std::string("the length of ") + what + " is above 2^31 - 1");
            if (!(byte & 0x80)) break;
        }
        if (len > left())
            Fail(at, std::string(what) + " length " + std::to_string(len) + " is larger than the " +
                         std::to_string(left()) + " bytes left");
        std::string_view s(reinterpret_cast<const char*>(b_.data() + pos_), len);
        pos_ += len;
        return s;
    }

private:
    std::span<const uint8_t> b_;
    size_t pos_;
};

// Closes the stream on every way out of Read: the early return for another tag, the normal end and
// a throw.
struct CloseOnExit {
    ByteStream& fs;
    ~CloseOnExit() { fs.Close(); }
};

}  // namespace

void AssetBundleDataBinaryReader::Read(ByteStream& fs) {
    CloseOnExit closer{fs};
    std::span<const uint8_t> b = fs.Remaining();
    if (b.size() < 4 || std::memcmp(b.data(), "ABDB", 4) != 0) return;
    Cursor c(b, 4);
    auto fail = [&](size_t at, const std::string& what) { c.Fail(at, what); };
    {
        size_t at = c.pos();
        int32_t count = c.Int("the name-table size");
        if (count < 0) fail(at, "name-table size " + std::to_string(count) + " is negative");
        // Every name takes at least its length byte: a larger count cannot be real.
        if (static_cast<size_t>(count) > c.left())
            fail(at, "name-table size " + std::to_string(count) + " is larger than the " +
                         std::to_string(c.left()) + " bytes left");
        std::vector<std::string_view> names;
        names.reserve(static_cast<size_t>(count));
        Reserve(static_cast<size_t>(count));  // usually one name per record
        for (int32_t i = 0; i < count; ++i) names.push_back(c.String("a name-table entry"));
        auto name = [&](const char* what) -> std::string_view {
            size_t where = c.pos();
            int32_t i = c.Int(what);
            if (i < 0 || i >= count)
                fail(where, std::string(what) + " index " + std::to_string(i) +
                                " is outside the name table (" + std::to_string(count) + " names)");
            return names[static_cast<size_t>(i)];
        };
        // The form stores no record count, so any stray byte at the end is read as the start of
        // another record and throws.
        while (!c.atEnd()) {
            auto r = NewRecord();
            r->debugName = c.String("debugName");
            // Assigning a view copies the characters into the record's own memory, so the record
            // stays valid after the stream closes.
            r->fullName = name("fullName");
            r->shortName = c.String("shortName");
            r->hash = c.String("hash");
            r->compositeType = static_cast<AssetBundleExportType>(c.Int("compositeType"));
            size_t nAt = c.pos();
            int32_t n = c.Int("the dependency count");
            if (n < 0) fail(nAt, "dependency count " + std::to_string(n) + " is negative");
            // A dependency is a four-byte index, so 10 bytes left allow at most 2. Dividing what
            // is left avoids multiplying an unchecked count.
            if (static_cast<size_t>(n) > c.left() / 4)
                fail(nAt, "dependency count " + std::to_string(n) + " needs " +
                              std::to_string(4 * size_t(n)) + " bytes, " +
                              std::to_string(c.left()) + " are left");
            r->dependencies.reserve(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) r->dependencies.emplace_back(name("dependency"));
            // Only a complete record is added, because Add keys the maps by its names. Records
            // added before a later one throws stay in the index.
            Add(std::move(r));
        }
    }
}

}  // namespace rf
