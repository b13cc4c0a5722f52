/*
 * Turns arbitrary bytes into text fit for a message, in one pass shared by the quoted and the
 * unquoted form. Each step asks for the length of the UTF-8 sequence at the current byte: a valid
 * one is decoded and then copied or escaped, while a bad byte is written as hex and the scan
 * resumes at the next byte. The shared pass reports whether the input fitted, and the two callers
 * mark a cut in their own way.
 */
#include "core/Excerpt.h"

#include <cstdint>

namespace rf {

namespace {

const char kHex[] = "0123456789abcdef";

void PutHexByte(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// s[i, i + n) must already have passed Utf8SequenceLength, as nothing is checked here. For example
// E2 82 AC gives 0x2000 | 0x80 | 0x2c = 0x20ac.
uint32_t CodePoint(std::string_view s, size_t i, size_t n) {
    auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (n) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1f) << 6) | (b(1) & 0x3f);
        case 3:
            return ((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3f) << 12) | ((b(2) & 0x3f) << 6) |
                   (b(3) & 0x3f);
    }
}

// Characters a terminal may act on rather than show: C1 controls (U+0080..U+009F, some
// terminals read U+009B as the start of an escape sequence) and the bidirectional embeddings,
// overrides and isolates, which reorder what follows them.
bool Hidden(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9f) || (cp >= 0x202a && cp <= 0x202e) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// Appends s[0, max) escaped; returns true when all of s fitted.
bool AppendEscaped(std::string& out, std::string_view s, size_t max, char quote) {
    size_t i = 0;
    while (i < s.size()) {
        size_t n = Utf8SequenceLength(s, i);
        // max counts bytes of input, not of the longer escaped output. A sequence that would cross
        // it is left out whole: with max 64, three bytes starting at 62 are dropped.
        if (i + (n ? n : 1) > max) return false;
        if (n == 0) {
            PutHexByte(out, static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        uint32_t cp = CodePoint(s, i, n);
        if (cp == '\n')
            out += "\\n";
        else if (cp == '\r')
            out += "\\r";
        else if (cp == '\t')
            out += "\\t";
        else if (cp < 0x20 || cp == 0x7f)
            PutHexByte(out, static_cast<unsigned char>(cp));
        else if (Hidden(cp)) {
            out += "\\u";
            // Four digits are enough, since Hidden accepts nothing above U+2069.
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 15];
        } else if (quote && (cp == static_cast<unsigned char>(quote) || cp == '\\')) {
            out += '\\';
            out += static_cast<char>(cp);
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return true;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    // Continuation bytes, and C0 and C1, which could only start overlong forms, get 0.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogates
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // above U+10FFFF
    return n;
}

std::string Excerpt(std::string_view s, size_t max, char quote) {
    std::string out(1, quote);
    bool whole = AppendEscaped(out, s, max, quote);
    out += quote;
    if (!whole) {
        out.insert(out.size() - 1, "...");
    }
    return out;
}

std::string PrintableLine(std::string_view s, size_t max) {
    std::string out;
    // Passing 0 as the quote turns off the branch that escapes quotes and backslashes.
    if (!AppendEscaped(out, s, max, 0)) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

}  // namespace rf
