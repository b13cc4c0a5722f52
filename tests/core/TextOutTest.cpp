/*
 * Checks text output to memory and to files, and reading whole files back. Bytes written through
 * FileOut are compared after Close by way of ReadWholeFile, so the file tests exercise both sides
 * together. Files go under gtest's temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ReadFile.h"
#include "core/TextOut.h"

using namespace rf;

namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::path(testing::TempDir()) / name).string();
}

std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(TextOutTest, WritesTextCharactersAndWholeNumbers) {
    StringOut out;
    std::string name = "run";
    out << "a " << name << ' ' << 42 << ' ' << -7L << ' ' << 18446744073709551615ULL << ' '
        << size_t{3} << std::string_view("\0z", 2) << "\n";
    // The explicit length keeps the embedded zero byte: 12 characters up to the big number, its 20
    // digits, then a space, 3, the zero, z and the newline make 37.
    EXPECT_EQ(out.str(), std::string("a run 42 -7 18446744073709551615 3\0z\n", 37));
}

TEST(TextOutTest, FileOutWritesTheBytesAndReportsFailures) {
    std::string path = TempPath("text-out.txt");
    {
        FileOut out;
        out << "discarded while closed\n";
        ASSERT_TRUE(out.Open(path));
        out << "line " << 1 << "\r\n" << std::string_view("\0\xff", 2);
        EXPECT_TRUE(out.Close());
        EXPECT_TRUE(out.Close()) << "closing twice changes nothing";
    }
    EXPECT_EQ(Read(path), std::string("line 1\r\n\0\xff", 10));
    // The temporary FileOut is destroyed at the end of this statement, before the file is read
    // again.
    ASSERT_TRUE(FileOut().Open(path)) << "a second open empties the file";
    EXPECT_EQ(Read(path), "");

    FileOut bad;
    EXPECT_FALSE(bad.Open(TempPath("no-such-folder/x.txt")));
    if (std::filesystem::exists("/dev/full")) {
        FileOut full;
        ASSERT_TRUE(full.Open("/dev/full"));
        // The write itself is not checked; the failure has to show in Close.
        full << std::string(1 << 16, 'x');
        EXPECT_FALSE(full.Close()) << "a full disk fails the close";
    }
}

TEST(ReadFileTest, ReadsWholeFilesUpToALimit) {
    std::string path = TempPath("read-file.bin");
    std::string text(200000, 'a');  // more than one read's chunk
    text[0] = '\0';
    text.back() = 'z';
    {
        FileOut out;
        ASSERT_TRUE(out.Open(path));
        out << text;
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(Read(path), text);
    std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(ReadWholeFile(path, bytes, 10));
    // The three old bytes are replaced, not appended to: 11, not 14.
    EXPECT_EQ(bytes.size(), 11u) << "one byte past the limit says the file is longer";
    ASSERT_TRUE(ReadWholeFile(path, bytes, text.size()));
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_FALSE(ReadWholeFile(TempPath("absent.bin"), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadWholeFile(testing::TempDir(), bytes)) << "a folder is no file";
}
