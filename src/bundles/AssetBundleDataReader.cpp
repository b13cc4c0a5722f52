#include "bundles/AssetBundleDataReader.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "bundles/BundleReadError.h"
#include "core/Excerpt.h"

namespace rf {

namespace {

// Declared first in Read, so the stream closes last, also on a throw, after everything that views
// its bytes.
struct CloseOnExit {
    ByteStream& fs;
    ~CloseOnExit() { fs.Close(); }
};

// Lines of UTF-8 text ending in "\n", "\r" or "\r\n", numbered from 1.
class Lines {
public:
    Lines(std::span<const uint8_t> b, size_t pos, size_t line)
        : p_(reinterpret_cast<const char*>(b.data())), end_(b.size()), pos_(pos), line_(line) {}

    // The next line, or nullopt at the end of the text.
    std::optional<std::string_view> Next() {
        // Text that ends in a line end has no further empty line after it.
        if (pos_ >= end_) return std::nullopt;
        size_t start = pos_;
        while (pos_ < end_ && p_[pos_] != '\n' && p_[pos_] != '\r') ++pos_;
        std::string_view s(p_ + start, pos_ - start);
        if (pos_ < end_) {
            if (p_[pos_] == '\r' && pos_ + 1 < end_ && p_[pos_ + 1] == '\n') ++pos_;
            ++pos_;
        }
        lastLine_ = line_++;
        return s;
    }
    // The number of the line just returned, for errors in its content; nextLine serves errors
    // about a line that is absent.
    size_t lastLine() const { return lastLine_; }
    size_t nextLine() const { return line_; }

private:
    const char* p_;
    size_t end_, pos_, line_, lastLine_ = 0;
};

int32_t ParseInt(std::string_view s, size_t line, const char* what) {
    std::string_view t = s;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int32_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw BundleReadError(
            BundleReadError::Unit::Line, line,
            std::string(what) + " " + Excerpt(s, 40) + " is not a 32-bit decimal integer");
    return v;
}

}  // namespace

void AssetBundleDataReader::Read(ByteStream& fs) {
    CloseOnExit closer{fs};
    std::span<const uint8_t> b = fs.Remaining();
    size_t pos = 0;
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) pos = 3;  // byte-order mark
    if (b.size() - pos < 4 || std::memcmp(b.data() + pos, "ABDT", 4) != 0) return;
    pos += 4;
    // The tag's line end: "\r\n" as written, though "\n" or "\r" alone loses nothing either.
    if (pos < b.size()) {
        if (b[pos] == '\r') {
            ++pos;
            if (pos < b.size() && b[pos] == '\n') ++pos;
        } else if (b[pos] == '\n') {
            ++pos;
        } else {
            throw BundleReadError(BundleReadError::Unit::Line, 1,
                                  "expected the end of the line after \"ABDT\"");
        }
    }
    // Nothing after the tag: the file was cut short, since an index of no records is written
    // with the empty line that ends the records.
    if (pos >= b.size())
        throw BundleReadError(BundleReadError::Unit::Line, 2,
                              "the file ends after \"ABDT\" (an empty index has an empty line "
                              "after it; was the file cut short?)");
    Lines lines(b, pos, 2);
    Reserve((b.size() - pos) / 128);  // records run to a few hundred bytes each
    for (;;) {
        std::optional<std::string_view> first = lines.Next();
        if (!first || first->empty()) break;
        size_t recordLine = lines.lastLine();
        auto need = [&](const char* what) {
            std::optional<std::string_view> l = lines.Next();
            if (!l)
                throw BundleReadError(BundleReadError::Unit::Line, lines.nextLine(),
                                      std::string("the file ends inside the record of line ") +
                                          std::to_string(recordLine) + ": no " + what);
            return *l;
        };
        auto r = NewRecord();
        r->debugName = *first;
        r->fullName = need("fullName");
        r->shortName = need("shortName");
        r->hash = need("hash");
        std::string_view typeLine = need("compositeType");
        r->compositeType = static_cast<AssetBundleExportType>(
            ParseInt(typeLine, lines.lastLine(), "compositeType"));
        std::string_view countLine = need("dependency count");
        int32_t n = ParseInt(countLine, lines.lastLine(), "dependency count");
        if (n < 0)
            throw BundleReadError(BundleReadError::Unit::Line, lines.lastLine(),
                                  "dependency count " + std::to_string(n) + " is negative");
        // No reserve by n: a count larger than the file simply runs into its end.
        for (int32_t i = 0; i < n; ++i) r->dependencies.emplace_back(need("dependency line"));
        need("closing line");
        Add(std::move(r));
    }
}

// The short-name map stores a pointer to the full name, not the record. If a record is replaced by
// one with another short name, both short names therefore lead to the newer record. Both maps keep
// pointing into the records' strings, so the names must be final before this call.
void AssetBundleDataReader::Add(std::shared_ptr<AssetBundleData> r) {
    shortName2FullName_.try_emplace(r->shortName, &r->fullName);
    // r is copied, not moved, because it is still needed below when the full name is already
    // present.
    auto [entry, fresh] = infoMap_.try_emplace(r->fullName, r);
    if (fresh) return;
    // The earlier record stays alive: the map's key points at its name.
    replaced_.push_back(std::move(entry->second));
    entry->second = std::move(r);
}

// The returned pointer shares ownership of the whole block while pointing at one record, so one
// surviving record keeps its block and arena alive. Reserving the full block up front matters:
// growth would move the records and break the pointers already handed out. blockUsed_ starts full,
// so the first call makes a block; 300 records take three.
std::shared_ptr<AssetBundleData> AssetBundleDataReader::NewRecord() {
    if (blockUsed_ == kBlock) {
        block_ = std::make_shared<Block>();
        block_->records.reserve(kBlock);
        blockUsed_ = 0;
    }
    ++blockUsed_;
    return std::shared_ptr<AssetBundleData>(block_, &block_->records.emplace_back(&block_->names));
}

void AssetBundleDataReader::Reserve(size_t n) {
    infoMap_.reserve(infoMap_.size() + n);
    shortName2FullName_.reserve(shortName2FullName_.size() + n);
}

std::shared_ptr<AssetBundleData> AssetBundleDataReader::GetAssetBundleInfo(
    std::string_view fullName) const {
    const InfoMap::Entry* e = infoMap_.find(fullName);
    return e ? e->second : nullptr;
}

const std::pmr::string* AssetBundleDataReader::GetFullName(std::string_view shortName) const {
    const ShortNameMap::Entry* e = shortName2FullName_.find(shortName);
    return e ? e->second : nullptr;
}

std::shared_ptr<AssetBundleData> AssetBundleDataReader::GetAssetBundleInfoByShortName(
    std::string_view shortName) const {
    const std::pmr::string* full = GetFullName(shortName);
    return full ? GetAssetBundleInfo(*full) : nullptr;
}

// Records already analysed are skipped, so a later call links only newer ones and does not fill
// entries left empty before.
void AssetBundleDataReader::Analyze() {
    // Depth first with an explicit stack: a long chain of dependencies cannot overflow the
    // call stack.
    struct Frame {
        AssetBundleData* record;
        size_t next;
    };
    std::vector<Frame> stack;
    auto begin = [&](AssetBundleData* r) {
        r->isAnalyzed = true;  // before descending, so that cycles end
        // One empty entry per dependency, so that positions in both lists match even where a name
        // is not found.
        r->dependList.emplace(r->dependencies.size());
        stack.push_back({r, 0});
    };
    for (const auto& [name, record] : infoMap_) {  // file order: records lie so in memory
        AssetBundleData* root = record.get();
        if (root->isAnalyzed) continue;
        begin(root);
        while (!stack.empty()) {
            // The reference is good only until begin pushes a frame, which may move the stack;
            // that is why f.next advances first and begin comes last. With A and B depending on
            // each other, A pushes B, B links back to A without pushing it, and both are popped.
            Frame& f = stack.back();
            if (f.next == f.record->dependencies.size()) {
                stack.pop_back();
                continue;
            }
            size_t i = f.next++;
            const InfoMap::Entry* e = infoMap_.find(f.record->dependencies[i]);
            if (!e) continue;  // no record of that name: the entry stays empty
            (*f.record->dependList)[i] = e->second;
            if (!e->second->isAnalyzed) begin(e->second.get());
        }
    }
}

// Replaced records are left out; the newer one stands at the earlier one's position.
std::vector<std::shared_ptr<AssetBundleData>> AssetBundleDataReader::Records() const {
    std::vector<std::shared_ptr<AssetBundleData>> out;
    out.reserve(infoMap_.size());
    for (const auto& [name, record] : infoMap_) out.push_back(record);
    return out;
}

}  // namespace rf
