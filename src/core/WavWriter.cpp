#include "core/WavWriter.h"

#include <cerrno>
#include <cstring>

namespace rf {

namespace {

// The RIFF size field counts 32 bits; the data chunk is what follows the 44-byte header.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void PutU32(std::ostream& out, uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.write(b, 4);
}
void PutU16(std::ostream& out, uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void WriteHeader(std::ostream& out, int rate, int channels, uint32_t dataBytes) {
    out.write("RIFF", 4);
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(rate));
    PutU32(out,
           static_cast<uint32_t>(rate) * 2u * static_cast<uint32_t>(channels));  // bytes per second
    PutU16(out, static_cast<uint16_t>(2 * channels));                            // bytes per frame
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() {
    std::string ignored;
    if (isOpen()) Close(&ignored);
}

bool WavWriter::Open(const std::string& path, int sampleRate, int channels, std::string* why) {
    if (isOpen()) Close(why);
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        *why = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    rate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    overflow_ = false;
    WriteHeader(out_, rate_, channels_, 0);
    return true;
}

void WavWriter::Append(std::span<const int16_t> samples) {
    if (!isOpen() || samples.empty()) return;
    uint64_t bytes = samples.size() * 2;
    if (dataBytes_ + bytes > kMaxDataBytes) {
        overflow_ = true;
        return;
    }
    // Little-endian on disk whatever the machine's order.
    buffer_.resize(static_cast<size_t>(bytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        auto v = static_cast<uint16_t>(samples[i]);
        buffer_[2 * i] = static_cast<char>(v & 0xff);
        buffer_[2 * i + 1] = static_cast<char>(v >> 8);
    }
    out_.write(buffer_.data(), static_cast<std::streamsize>(bytes));
    dataBytes_ += bytes;
}

bool WavWriter::Close(std::string* why) {
    if (!isOpen()) return true;
    bool wrote = static_cast<bool>(out_);
    out_.seekp(0);
    WriteHeader(out_, rate_, channels_, static_cast<uint32_t>(dataBytes_));
    out_.close();
    wrote = wrote && !out_.fail();
    if (!wrote) {
        *why = "writing " + path_ + " failed";
        return false;
    }
    if (overflow_) {
        *why = path_ + ": the mix ran past the 4 GiB a WAV file holds; the file keeps its first " +
               std::to_string(framesWritten() / static_cast<uint64_t>(rate_ > 0 ? rate_ : 1)) +
               " s";
        return false;
    }
    return true;
}

}  // namespace rf
