// Quoting outside text in messages. A name, value or line from a file or the command line may
// be megabytes long or hold terminal control sequences; messages show a short, escaped piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rf {

// s between quote characters: at most max bytes of it (cut between characters, then "..."),
// with control characters, DEL, C1 controls, bidirectional overrides, the backslash and the
// quote escaped (\n, \t, \x1b, \u202e, \\), and bytes that are not UTF-8 as \xNN.
std::string Excerpt(std::string_view s, size_t max = 64, char quote = '"');

// A whole message line made safe for a terminal: escaped as Excerpt does (quotes and
// backslashes kept), cut to max bytes.
std::string PrintableLine(std::string_view s, size_t max = 2000);

// Length of the UTF-8 sequence starting at s[i] (1 to 4), or 0 when it is not valid UTF-8
// (cut short, overlong, a surrogate or above U+10FFFF).
size_t Utf8SequenceLength(std::string_view s, size_t i);

}  // namespace rf
