/*
 * Writes records in the text and binary forms of the dependency index, and prints an index already
 * read as one JSON object. WriteText and WriteBinary build the whole output in memory, and must
 * keep to the field order the two readers expect. WriteIndexLine instead sends its text to the
 * stream in pieces.
 */
#include "bundles/AssetBundleDataWriter.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Excerpt.h"
#include "core/Json.h"

namespace rf::AssetBundleDataWriter {

namespace {

// The text form has no escapes: a line break inside a name would push every later field of the
// record one line down, so it is refused.
void Line(std::vector<uint8_t>& out, std::string_view s, const char* what) {
    if (s.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument(std::string(what) + " " + Excerpt(s) + " holds a line break");
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\r');
    out.push_back('\n');
}

void Int(std::vector<uint8_t>& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Writes the length in groups of seven bits, lowest first, with the top bit set on all but the
// last byte: 300 becomes AC 02, and an empty string is a single 00.
void String(std::vector<uint8_t>& out, std::string_view s) {
    if (s.size() > INT32_MAX) throw std::invalid_argument("a name of 2 GiB or more");
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

std::vector<uint8_t> WriteText(const std::vector<AssetBundleData>& records) {
    std::vector<uint8_t> out = {'A', 'B', 'D', 'T', '\r', '\n'};
    for (const AssetBundleData& r : records) {
        // The debugName is a record's first line, where the reader takes an empty line for the end
        // of the index; this record and those after it would be lost without an error.
        if (r.debugName.empty())
            throw std::invalid_argument("a record with an empty debugName ends the text form");
        Line(out, r.debugName, "debugName");
        Line(out, r.fullName, "fullName");
        Line(out, r.shortName, "shortName");
        Line(out, r.hash, "hash");
        Line(out, std::to_string(static_cast<int32_t>(r.compositeType)), "compositeType");
        Line(out, std::to_string(r.dependencies.size()), "count");
        for (std::string_view d : r.dependencies) Line(out, d, "dependency");
        // The reader needs this line to be there but ignores what it says.
        Line(out, "-", "closing line");
    }
    // The empty line that ends the records, so that a file cut after its tag is told from
    // an index of no records.
    Line(out, "", "end");
    return out;
}

// Takes two passes, because the name table stands before the records that refer to it. If A
// depends on B, the table is A, B, and A's record stores index 0 with the single dependency 1.
std::vector<uint8_t> WriteBinary(const std::vector<AssetBundleData>& records) {
    std::vector<std::string> table;
    std::unordered_map<std::string, int32_t> index;
    auto id = [&](std::string_view n) {
        // The table's size before the append is the slot a new name will get; a name seen before
        // keeps its first slot.
        auto [it, fresh] = index.try_emplace(std::string(n), static_cast<int32_t>(table.size()));
        if (fresh) table.emplace_back(n);
        return it->second;
    };
    for (const AssetBundleData& r : records) {
        id(r.fullName);
        // Dependencies go into the table even when no record bears their name, so the lookups in
        // the second pass always succeed.
        for (std::string_view d : r.dependencies) id(d);
    }
    std::vector<uint8_t> out = {'A', 'B', 'D', 'B'};
    Int(out, static_cast<int32_t>(table.size()));
    for (const std::string& n : table) String(out, n);
    for (const AssetBundleData& r : records) {
        String(out, r.debugName);
        Int(out, index.at(std::string(r.fullName)));
        String(out, r.shortName);
        String(out, r.hash);
        Int(out, static_cast<int32_t>(r.compositeType));
        Int(out, static_cast<int32_t>(r.dependencies.size()));
        for (std::string_view d : r.dependencies) Int(out, index.at(std::string(d)));
    }
    return out;
}

namespace {

// A name from the file as a JSON string: names need not be valid UTF-8, so what is not is
// replaced rather than failing the whole output.
void PutString(std::string& out, std::string_view s) {
    out += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Written out as it is walked: a document built first and then dumped costs many times the
// memory, and an ordered object's keys are found by search.
void WriteIndexLine(const AssetBundleDataReader& reader, std::ostream& stream) {
    std::string out = "{\"records\":[";
    // The key is raw JSON, with its quotes, its colon and any leading comma; only the value is
    // escaped.
    auto field = [&](const char* key, std::string_view value) {
        out += key;
        PutString(out, value);
    };
    // Runs between entries, so the buffer can pass 64 KiB by the size of one entry before it is
    // written out.
    auto flush = [&] {
        if (out.size() < 64 * 1024) return;
        stream.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    };
    bool first = true;
    for (const auto& r : reader.Records()) {
        flush();
        out += first ? "{" : ",{";
        first = false;
        field("\"debugName\":", r->debugName);
        field(",\"fullName\":", r->fullName);
        field(",\"shortName\":", r->shortName);
        field(",\"hash\":", r->hash);
        out += ",\"compositeType\":" + std::to_string(static_cast<int32_t>(r->compositeType));
        out += ",\"dependencies\":[";
        for (size_t i = 0; i < r->dependencies.size(); ++i) {
            if (i) out += ',';
            PutString(out, r->dependencies[i]);
        }
        out += "]}";
    }
    out += "],\"shortNames\":{";
    first = true;
    // A full name here may belong to a record that a later one replaced; the reader keeps such
    // records, so the pointer still holds.
    for (const auto& [shortName, fullName] : reader.shortName2FullName()) {
        flush();
        if (!first) out += ',';
        first = false;
        PutString(out, shortName);
        field(":", *fullName);
    }
    out += "}}";
    // Sends what the last flush left behind; a small index is written here in one go.
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

}  // namespace rf::AssetBundleDataWriter
