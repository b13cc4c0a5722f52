/*
 * Samples become little-endian bytes in a memory buffer, which Append drains to the output file
 * once it holds 64 KiB. Open puts a header with a data size of zero at the front of that buffer,
 * so the samples land right behind it. Close drains the rest, writes the header again at offset 0
 * with the real size, and then commits the file.
 */
#include "core/WavWriter.h"

namespace rf {

namespace {

// The RIFF size field counts 32 bits; the data chunk is what follows the 44-byte header.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Bytes written to a file before the buffer is emptied.
constexpr size_t kBufferBytes = 64 * 1024;

void PutU32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void PutTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::vector<char> Header(int rate, int channels, uint32_t dataBytes) {
    std::vector<char> h;
    PutTag(h, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    PutU32(h, 36 + dataBytes);
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    PutU32(h, 16);
    PutU16(h, 1);  // PCM
    PutU16(h, static_cast<uint16_t>(channels));
    PutU32(h, static_cast<uint32_t>(rate));
    // A rate of 48000 with 2 channels gives 192000 bytes a second and 4 bytes a frame.
    PutU32(h,
           static_cast<uint32_t>(rate) * 2u * static_cast<uint32_t>(channels));  // bytes a second
    PutU16(h, static_cast<uint16_t>(2 * channels));                              // bytes a frame
    PutU16(h, 16);
    PutTag(h, "data");
    PutU32(h, dataBytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter() {
    std::string ignored;
    if (isOpen()) Close(&ignored);
}

bool WavWriter::Open(const std::string& path, int sampleRate, int channels, std::string* why) {
    if (isOpen()) Close(why);
    if (!out_.Open(path, why)) return false;
    path_ = path;
    rate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    overflow_ = false;
    buffer_ = Header(rate_, channels_, 0);
    return true;
}

void WavWriter::Append(std::span<const int16_t> samples) {
    if (!isOpen() || samples.empty()) return;
    uint64_t bytes = samples.size() * 2;
    // A span that would pass the limit is dropped whole, so the data size plus 36 still fits the
    // header's 32-bit field.
    if (dataBytes_ + bytes > kMaxDataBytes) {
        overflow_ = true;
        return;
    }
    // Little-endian on disk whatever the machine's order.
    for (int16_t s : samples) {
        auto v = static_cast<uint16_t>(s);
        buffer_.push_back(static_cast<char>(v & 0xff));
        buffer_.push_back(static_cast<char>(v >> 8));
    }
    dataBytes_ += bytes;
    if (buffer_.size() >= kBufferBytes) Drain();
}

void WavWriter::Drain() {
    out_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

bool WavWriter::Close(std::string* why) {
    if (!isOpen()) return true;
    // For a short mix this is also where the first header goes out, ahead of the WriteAt that
    // replaces it.
    Drain();
    std::vector<char> header = Header(rate_, channels_, static_cast<uint32_t>(dataBytes_));
    out_.WriteAt(0, header.data(), header.size());
    if (!out_.Commit(why)) return false;
    // Looked at after the commit, so the shortened file is already in place when this returns
    // false.
    if (overflow_) {
        *why = path_ + ": the mix ran past the 4 GiB a WAV file holds; the file keeps its first " +
               std::to_string(framesWritten() / static_cast<uint64_t>(rate_ > 0 ? rate_ : 1)) +
               " s";
        return false;
    }
    return true;
}

}  // namespace rf
