#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "core/Hash.h"

using namespace rf;

namespace {

TEST(Sha1, FipsVectors) {
    struct Case {
        std::string input, hex;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash::Sha1Hex(c.input), c.hex) << c.input.size() << " bytes";
}

// Every tail length around the block and length-field boundaries, against OpenSSL's digest.
TEST(Sha1, MatchesLibcryptoForEveryLengthUpToThreeBlocks) {
    std::string s;
    for (int n = 0; n <= 200; ++n) {
        Hash::Sha1Digest want{};
        unsigned int len = 0;
        ASSERT_TRUE(EVP_Digest(s.data(), s.size(), want.data(), &len, EVP_sha1(), nullptr));
        EXPECT_EQ(Hash::Sha1Hex(s), Hash::ToHex(want)) << n << " bytes";
        s.push_back(static_cast<char>(n * 37 + 11));
    }
}

}  // namespace
