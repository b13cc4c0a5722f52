/*
 * CheckWebAddress runs its tests in order and returns the first complaint, or an empty string when
 * none applies; QuoteForLog makes a printable, shortened copy of a text.
 */
#include "core/WebAddress.h"

#include <cctype>

namespace rf {

namespace {

// Only s is lowered, so prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::string CheckWebAddress(std::string_view url) {
    if (url.empty()) return "empty address";
    if (url.size() > kMaxWebAddress)
        return "longer than " + std::to_string(kMaxWebAddress) + " bytes";
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return "holds a space, a control character or a non-ASCII byte";
    }
    size_t schemeEnd = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeEnd = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeEnd = 7;
    else
        return "not an http:// or https:// address";
    std::string_view rest = url.substr(schemeEnd);
    // Cutting at the first of these comes before the search for '@', so an '@' in a path or query
    // is not taken for the end of a user name.
    size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    // user:password@host:port; the host is what lies between the last '@' and the port.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty()) return "no host";
    return {};
}

std::string QuoteForLog(std::string_view text) {
    constexpr size_t kShown = 120;
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        // The quote and the backslash are escaped too, so neither can pass for the closing quote
        // or for an escape written here. A newline comes out as \x0a.
        if (u < 0x20 || u >= 0x7f || u == '"' || u == '\\') {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += static_cast<char>(u);
        }
    }
    out += '"';
    if (text.size() > kShown) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace rf
