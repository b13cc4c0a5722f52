// A readable, seekable stream over bytes held in memory; readers close it when done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rf {

class ByteStream {
public:
    explicit ByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t length() const { return bytes_.size(); }
    size_t position() const { return pos_; }
    // Moves to offset (clamped to the length).
    void Seek(size_t offset) { pos_ = offset < bytes_.size() ? offset : bytes_.size(); }
    // Copies up to n bytes from the position on and advances; returns how many.
    size_t Read(uint8_t* out, size_t n);
    // The bytes from the position to the end (readers parse them in place).
    std::span<const uint8_t> Remaining() const;

    // Frees the bytes; reads after it throw std::logic_error.
    void Close();
    bool isClosed() const { return closed_; }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    bool closed_ = false;
};

}  // namespace rf
