#include "core/Json.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "core/Excerpt.h"

namespace rf {

namespace {

// "line L, column C: " of byte pos (0-based) of text; both count from 1, columns in bytes.
std::string Position(std::string_view text, size_t pos) {
    if (pos > text.size()) pos = text.size();
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') ++line, lineStart = i + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(pos - lineStart + 1) +
           ": ";
}

// The library's reason without its own tag and position, and with its quotation of the
// input ("last read: '...'", "parsing '...'", which can be a whole megabyte string) cut to
// an excerpt.
std::string Reason(const std::string& what) {
    std::string r = what;
    if (r.rfind("[json.exception.", 0) == 0 && r.find("] ") != std::string::npos)
        r = r.substr(r.find("] ") + 2);
    if (r.rfind("parse error", 0) == 0) {
        size_t colon = r.find(": ");
        if (colon != std::string::npos) r = r.substr(colon + 2);
    }
    for (const std::string quoted : {"last read: '", "parsing '"}) {
        size_t q = r.find(quoted);
        if (q == std::string::npos) continue;
        std::string token = r.substr(q + quoted.size());
        if (!token.empty() && token.back() == '\'') token.pop_back();
        r = r.substr(0, q + quoted.size() - 1) + Excerpt(token, 40);
        break;
    }
    return PrintableLine(r, 300);
}

}  // namespace

Json ParseJson(std::string_view text) {
    // Depth and members first, on the bare text: the library's own parser does not recurse,
    // but what is done with a deep document afterwards would; and an object too large is
    // refused before it takes the memory.
    size_t keys[kMaxJsonDepth + 1];  // members so far of each open object; kNotObject for lists
    constexpr size_t kNotObject = static_cast<size_t>(-1);
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw JsonError(Position(text, i) + "arrays and objects nested deeper than " +
                                std::to_string(kMaxJsonDepth) + " levels");
            keys[depth] = c == '{' ? 0 : kNotObject;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        } else if (c == ':' && depth > 0 && keys[depth] != kNotObject) {
            if (++keys[depth] > kMaxJsonObjectKeys)
                throw JsonError(Position(text, i) + "an object of more than " +
                                std::to_string(kMaxJsonObjectKeys) + " members");
        }
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw JsonError("malformed JSON: " + Position(text, e.byte > 0 ? e.byte - 1 : 0) +
                        Reason(e.what()));
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e400" reads as infinity, "1e3080" overflows).
        throw JsonError("malformed JSON: " + Reason(e.what()));
    }
}

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the string that starts at text[i] (a quote): the index after its closing quote,
// or npos when the text ends first.
size_t StringEnd(std::string_view text, size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// The end of the value that starts at text[i]: after a string, after the list or object
// closed at its own depth, or at the first character that ends a number or a word; npos
// when the text ends first. Lists and objects are only counted through, not checked.
size_t ValueEnd(std::string_view text, size_t i) {
    if (text[i] == '"') return StringEnd(text, i);
    if (text[i] == '[' || text[i] == '{') {
        size_t depth = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '"') {
                i = StringEnd(text, i);
                if (i == std::string_view::npos) return i;
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            if ((c == ']' || c == '}') && --depth == 0) return i + 1;
            ++i;
        }
        return std::string_view::npos;
    }
    size_t start = i;
    while (i < text.size() && !Blank(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']')
        ++i;
    return i > start ? i : std::string_view::npos;
}

}  // namespace

bool ReadJsonMembers(std::string_view text,
                     const std::function<void(std::string key, std::string_view value)>& member,
                     std::string* why) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && Blank(text[i])) ++i;
    };
    auto fail = [&](const std::string& reason) {
        if (why) *why = Position(text, i) + reason;
        return false;
    };
    blanks();
    if (i >= text.size() || text[i] != '{') return fail("expected a JSON object");
    ++i;
    blanks();
    if (i < text.size() && text[i] == '}') return true;
    for (size_t members = 0;; ++members) {
        blanks();
        if (members == kMaxJsonObjectKeys)
            return fail("an object of more than " + std::to_string(kMaxJsonObjectKeys) +
                        " members");
        if (i >= text.size()) return fail("the text ends inside the object");
        if (text[i] != '"') return fail("expected a member's key in quotes");
        size_t keyEnd = StringEnd(text, i);
        if (keyEnd == std::string_view::npos) return fail("the text ends inside a key");
        std::string key;
        try {
            Json k = Json::parse(text.substr(i, keyEnd - i));
            key = k.get<std::string>();
        } catch (const nlohmann::json::exception&) {
            return fail("a key that is not a JSON string");
        }
        i = keyEnd;
        blanks();
        if (i >= text.size() || text[i] != ':') return fail("expected ':' after a key");
        ++i;
        blanks();
        if (i >= text.size()) return fail("the text ends before a value");
        size_t valueEnd = ValueEnd(text, i);
        if (valueEnd == std::string_view::npos) return fail("the text ends inside a value");
        std::string_view value = text.substr(i, valueEnd - i);
        i = valueEnd;
        blanks();
        if (i >= text.size()) return fail("the text ends inside the object");
        if (text[i] != ',' && text[i] != '}') return fail("expected ',' or '}' after a value");
        member(std::move(key), value);
        if (text[i++] == '}') break;
    }
    blanks();
    return i >= text.size() ? true : fail("more text after the object");
}

bool JsonFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) return false;  // also NaN
    out = static_cast<float>(d);
    return true;
}

bool JsonInt(const Json& j, int& out) {
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    int64_t v = j.get<int64_t>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace rf
