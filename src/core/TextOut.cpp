/*
 * Writes text to a C stream and remembers a failed write or flush until Close reports it or Open
 * starts another file.
 */
#include "core/TextOut.h"

namespace rf {

FileOut::~FileOut() {
    Close();
}

bool FileOut::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    owned_ = file_ != nullptr;
    failed_ = false;
    return owned_;
}

bool FileOut::Close() {
    // A stream that was handed in stays open and in use; the result only tells whether writing to
    // it has failed.
    if (!owned_) return !failed_;
    bool ok = std::fclose(file_) == 0 && !failed_;
    file_ = nullptr;
    owned_ = false;
    failed_ = false;
    return ok;
}

void FileOut::Write(std::string_view text) {
    if (!file_ || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void FileOut::Flush() {
    if (file_ && std::fflush(file_) != 0) failed_ = true;
}

}  // namespace rf
