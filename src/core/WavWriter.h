// Writes a 16-bit PCM WAV file as its samples come, for mixes of unknown length: Close fills
// in the sizes the header holds. The file appears under its name only when Close succeeds
// (OutputFile); a mix that could not be written whole leaves nothing behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/OutputFile.h"

namespace rf {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();  // closes an open file, as Close does

    // Starts the file for path (a regular file or nothing there); false with *why when it
    // cannot.
    bool Open(const std::string& path, int sampleRate, int channels, std::string* why);
    // Interleaved samples, whole frames. Samples past the 4 GiB a WAV file holds are dropped
    // and make Close fail.
    void Append(std::span<const int16_t> samples);
    // Completes the header, closes the file and puts it in place; false with *why when a
    // write failed (nothing is left at path then: a file that was there stays as it was) or
    // samples were dropped (the file then holds a readable WAV of what was written).
    bool Close(std::string* why);

    bool isOpen() const { return out_.isOpen(); }
    uint64_t framesWritten() const { return channels_ > 0 ? dataBytes_ / (2u * channels_) : 0; }

private:
    void Drain();  // writes what the buffer holds

    OutputFile out_;
    std::string path_;
    std::vector<char> buffer_;  // samples not yet written, little-endian
    int rate_ = 0;
    int channels_ = 0;
    uint64_t dataBytes_ = 0;
    bool overflow_ = false;
};

}  // namespace rf
