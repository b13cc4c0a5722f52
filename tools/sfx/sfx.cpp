// Writes the game's synthesised sound effects as 16-bit PCM mono WAV files, for listening
// to them and measuring them outside the game:
//   ringfall_sfx <output dir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "presentation/SoundSynth.h"

namespace {

// Writes a 44-byte header and then the samples, byte by byte in little-endian order, so the result
// does not depend on the machine's own byte order.
bool WriteWav(const std::filesystem::path& path, const rf::AudioClip& clip) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    uint32_t rate = static_cast<uint32_t>(clip.sampleRate);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 bytes of header remain, plus the data. 1000
    // samples make 2000 data bytes, and 2036 is written here.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // 16-bit mono.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (int16_t s : clip.samples) u16(static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ringfall_sfx <output dir>\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::error_code ec;
    // The error is not looked at: if the folder is missing, opening the first file fails and is
    // reported.
    std::filesystem::create_directories(dir, ec);
    for (const std::string& name : rf::SoundSynth::Names()) {
        std::filesystem::path p = dir / (name + ".wav");
        if (!WriteWav(p, *rf::SoundSynth::Make(name))) {
            std::fprintf(stderr, "ringfall_sfx: cannot write %s\n", p.string().c_str());
            return 1;
        }
    }
    return 0;
}
