/*
 * Checks that EncodeBase64Url and DecodeBase64Url undo each other on byte strings that grow one
 * byte at a time, and that the decoder answers nullopt to text the encoder could not have written.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Base64.h"

using namespace rf;

namespace {

TEST(Base64Url, RoundTripsEveryLengthAndByte) {
    std::string bytes;
    for (int i = 0; i < 260; ++i) {
        std::string text = EncodeBase64Url(bytes);
        // Four letters per three bytes, rounded up: 1 byte gives 2 letters, 2 give 3, 3 give 4.
        EXPECT_EQ(text.size(), (bytes.size() * 4 + 2) / 3) << "no padding";
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(DecodeBase64Url(text), bytes) << "length " << bytes.size();
        // Added after the checks, so the first pass tests the empty string; later passes count
        // down from 255 and wrap, so the longest strings hold every byte value.
        bytes.push_back(static_cast<char>(255 - i));
    }
    EXPECT_EQ(EncodeBase64Url("\xfb\xff"), "-_8");  // the two letters that differ from base64
}

TEST(Base64Url, RefusesWhatNoBytesEncodeTo) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"QQ==", "padding"},
        {"QUJD+w", "base64's '+'"},
        {"QUJD/w", "base64's '/'"},
        {"QUJ D", "a space"},
        {"QUJDR", "4k + 1 letters"},
        {"QR", "unused bits set (QQ is 'A')"},
        {"QUF", "unused bits set (QUE is 'AA')"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBase64Url(c.text), std::nullopt) << c.why;
    // Empty text is valid and decodes to no bytes, which is not the same as nullopt.
    EXPECT_EQ(DecodeBase64Url(""), std::string());
}

}  // namespace
