/*
 * Hands out bytes held in memory, either copied or as a view in place, starting at the current
 * position.
 */
#include "bundles/ByteStream.h"

#include <cstring>
#include <stdexcept>

namespace rf {

size_t ByteStream::Read(uint8_t* out, size_t n) {
    if (closed_) throw std::logic_error("read from a closed stream");
    // pos_ never exceeds the size, so the subtraction cannot wrap. With 3 bytes left, a request
    // for 10 copies 3.
    size_t k = std::min(n, bytes_.size() - pos_);
    if (k) std::memcpy(out, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
}

std::span<const uint8_t> ByteStream::Remaining() const {
    if (closed_) throw std::logic_error("read from a closed stream");
    return std::span<const uint8_t>(bytes_).subspan(pos_);
}

void ByteStream::Close() {
    closed_ = true;
    // Spans handed out by Remaining() point into these bytes and dangle from here on.
    bytes_.clear();
    bytes_.shrink_to_fit();
    pos_ = 0;
}

}  // namespace rf
