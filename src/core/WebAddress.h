// The rule for web addresses that leave the game: opened in the browser (some come from a
// server) or fetched for the remote settings. Checked in platform code so every backend
// applies the same rule.
#pragma once

#include <string>
#include <string_view>

namespace rf {

// Longest address accepted, bytes: longer ones are not links a person would follow.
inline constexpr size_t kMaxWebAddress = 2048;

// Empty when url is an absolute http:// or https:// address with a host, at most
// kMaxWebAddress bytes of printable ASCII (no spaces or control characters: anything else
// must be percent-encoded); otherwise what is wrong, in a few words.
std::string CheckWebAddress(std::string_view url);

// text in double quotes for a log line: control and non-ASCII bytes written as \xNN, cut
// after 120 bytes, so a hostile value cannot garble the log or the terminal.
std::string QuoteForLog(std::string_view text);

}  // namespace rf
