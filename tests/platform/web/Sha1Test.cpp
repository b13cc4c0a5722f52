/*
 * Checks the web build's SHA-1 in two ways: against known digests, and against the desktop's hash
 * for growing inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Hash.h"
#include "platform/web/Sha1.h"

using namespace rf;

namespace {

std::string WebHex(const std::string& s) { return Hash::ToHex(web::Sha1(s.data(), s.size())); }

TEST(WebSha1, KnownDigests) {
    struct Case {
        std::string input, hex;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // Prints the size and not the input, which can be a million characters.
    for (const Case& c : cases) EXPECT_EQ(WebHex(c.input), c.hex) << c.input.size() << " bytes";
}

// Every tail length around the block and length-field boundaries, against the desktop's
// OpenSSL digest.
TEST(WebSha1, MatchesTheDesktopDigestForEveryLengthUpToThreeBlocks) {
    std::string s;
    for (int n = 0; n <= 200; ++n) {
        EXPECT_EQ(WebHex(s), Hash::Sha1Hex(s)) << n << " bytes";
        // Appending after the comparison makes the first input empty and the last 200 bytes, past
        // three 64-byte blocks.
        s.push_back(static_cast<char>(n * 37 + 11));
    }
}

}  // namespace
