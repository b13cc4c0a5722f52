/*
 * Checks SHA-1 against published vectors, against OpenSSL, and against itself when the input
 * arrives in pieces. Sha1Hex hashes a whole string at once, while Sha1Stream takes bytes through
 * Add and can be asked for its Digest at any point. Most trouble lies in the padding at the end of
 * a 64-byte block, so the lengths are chosen to cross that boundary.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "core/Hash.h"

using namespace rf;

namespace {

TEST(Sha1, FipsVectors) {
    // The 56-byte text is the shortest kind whose padding spills over: one marker byte and an
    // 8-byte length no longer fit in its 64-byte block.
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
        // Grows after the comparison, so lengths 0 to 200 are tested, a little past three blocks
        // of 64.
        s.push_back(static_cast<char>(n * 37 + 11));
    }
}

}  // namespace

// Pieces of every size, cut at every place around the block boundaries, and the digest asked
// midway, give the digest of the whole.
TEST(Sha1, AStreamInPiecesGivesTheDigestOfTheWholeAtEveryPoint) {
    std::string s;
    for (int n = 0; n < 300; ++n) s.push_back(static_cast<char>(n * 53 + 7));
    for (size_t piece : {1, 3, 63, 64, 65, 130}) {
        Hash::Sha1Stream stream;
        for (size_t at = 0; at < s.size(); at += piece) {
            // The last piece may be short: 300 bytes in pieces of 130 go in as 130, 130 and 40.
            size_t n = std::min(piece, s.size() - at);
            stream.Add(s.data() + at, n);
            // Digest is asked after each Add and the stream then goes on, so it must not pad or
            // otherwise change the running state.
            ASSERT_EQ(Hash::ToHex(stream.Digest()), Hash::Sha1Hex(s.substr(0, at + n)))
                << "pieces of " << piece << ", " << at + n << " bytes";
        }
    }
    // A stream that was never fed gives the digest of the empty string.
    EXPECT_EQ(Hash::ToHex(Hash::Sha1Stream().Digest()), Hash::Sha1Hex(""));
}
