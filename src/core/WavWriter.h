// Writes a 16-bit PCM WAV file as its samples come, for mixes of unknown length: Close fills
// in the sizes the header holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace rf {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();  // closes an open file, as Close does

    // Creates (or empties) the file at path; false with *why when it cannot.
    bool Open(const std::string& path, int sampleRate, int channels, std::string* why);
    // Interleaved samples, whole frames. Samples past the 4 GiB a WAV file holds are dropped
    // and make Close fail.
    void Append(std::span<const int16_t> samples);
    // Completes the header and closes the file; false with *why when a write failed or
    // samples were dropped. The file then still holds a readable WAV of what was written.
    bool Close(std::string* why);

    bool isOpen() const { return out_.is_open(); }
    uint64_t framesWritten() const { return channels_ > 0 ? dataBytes_ / (2u * channels_) : 0; }

private:
    std::ofstream out_;
    std::string path_;
    std::vector<char> buffer_;
    int rate_ = 0;
    int channels_ = 0;
    uint64_t dataBytes_ = 0;
    bool overflow_ = false;
};

}  // namespace rf
