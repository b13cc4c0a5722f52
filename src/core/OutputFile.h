// Files the game writes: made under a unique temporary name beside their final one (created
// new, never through a link or into a pipe), moved into place only once every byte is written
// and the file closed cleanly, removed otherwise. A crash, a full disk or a failed close never
// leaves a cut file under the final name, nor touches what was there before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rf {

// What is at path, without opening it (a pipe there would block an open): "" when it is a
// regular file or nothing is there, else why it cannot be written or read as one, e.g. "not
// a regular file (a named pipe)". Links count as what they are, not what they point at.
std::string CheckRegularOrAbsent(const std::string& path);

// Whether a and b name one file: the same file when both exist (links and hard links
// included), else the same place once the folders on the way are resolved.
bool SameFile(const std::string& a, const std::string& b);

// True for the name of an OutputFile's temporary file ("quality.txt.tmp-Ab12Cd").
bool IsTemporaryName(std::string_view fileName);

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // abandons an uncommitted file

    // Checks path (CheckRegularOrAbsent) and creates the temporary file in its folder. False
    // with *why ("<path>: <reason>") when it cannot.
    bool Open(const std::string& path, std::string* why);
    // Appends, or writes at offset; a failure is kept and reported by Commit.
    void Write(const void* data, size_t bytes);
    void WriteAt(uint64_t offset, const void* data, size_t bytes);
    // Flushes to the disk, closes and renames the file over path. False with *why when any
    // write, the flush, the close or the rename failed; the temporary file is then removed
    // and path is as it was.
    bool Commit(std::string* why);
    // Removes the temporary file; path stays as it was.
    void Abandon();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    void Failed(const char* what);

    int fd_ = -1;
    std::string path_, temp_;
    std::string error_;  // the first failure, for Commit
};

// Replaces the file at path with bytes through an OutputFile; false with *why.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why);

}  // namespace rf
