// The rule for addresses that leave the game (the browser, the settings server).
#include <gtest/gtest.h>

#include "core/WebAddress.h"

using namespace rf;

// CheckWebAddress returns an empty string for an accepted address and otherwise a reason. The
// scheme matches in upper case too, and a user name or a port alone does not count as a host.
TEST(WebAddress, AcceptsOnlyAbsoluteHttpAddressesOfReasonableLength) {
    const struct {
        std::string url;
        const char* problem;  // a word of the reason, or "" when accepted
    } cases[] = {
        {"https://www.instagram.com/ringfall.game/", ""},
        {"http://127.0.0.1:8080/settings.json?v=2#top", ""},
        {"HTTPS://EXAMPLE.COM", ""},
        {"https://example.com/a;b&c=$(id)'q'",
         ""},  // odd but legal characters: never reach a shell
        {"https://user@example.com/", ""},
        {"", "empty"},
        {"example.com", "http"},
        {"ftp://example.com/file", "http"},
        {"file:///etc/passwd", "http"},
        {"javascript:alert(1)", "http"},
        {"intent://scan/#Intent;scheme=zxing;end", "http"},
        {"https://", "host"},
        {"https:///path", "host"},
        {"https://user@/", "host"},
        {"https://:443/", "host"},
        {"https://example.com/a b", "space"},
        {"https://example.com/\n", "control"},
        {"https://example.com/\x1b[31m", "control"},
        {"https://ex\xc3\xa4mple.com/", "non-ASCII"},
        {"https://example.com/" + std::string(kMaxWebAddress, 'a'), "longer"},
    };
    for (const auto& c : cases) {
        std::string why = CheckWebAddress(c.url);
        // Accepted addresses need their own branch: searching a reason for an empty word succeeds
        // at position 0, so a wrongly rejected address would pass.
        if (*c.problem == 0)
            EXPECT_EQ(why, "") << c.url;
        else
            EXPECT_NE(why.find(c.problem), std::string::npos) << c.url << ": " << why;
    }
    // The prefix is 13 characters long, so the address has exactly kMaxWebAddress; the "longer"
    // case above exceeds it by its 20-character prefix.
    EXPECT_EQ(CheckWebAddress("https://a.io/" + std::string(kMaxWebAddress - 13, 'a')), "")
        << "the longest accepted";
}

TEST(WebAddress, LogQuotesEscapeWhatCouldGarbleATerminal) {
    EXPECT_EQ(QuoteForLog("https://a.io/"), "\"https://a.io/\"");
    // Quotes and backslashes become hex escapes as well, so a bare quote inside the text cannot
    // pass for the closing one.
    EXPECT_EQ(QuoteForLog("a\x1b[2J\"\\\n\xff"), "\"a\\x1b[2J\\x22\\x5c\\x0a\\xff\"");
    std::string cut = QuoteForLog(std::string(500, 'x'));
    // Only the first 120 characters are kept; the dots and the full byte count stand outside the
    // quotes.
    EXPECT_EQ(cut, "\"" + std::string(120, 'x') + "\"... (500 bytes)");
}
