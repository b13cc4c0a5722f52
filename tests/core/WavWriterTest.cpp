// Streaming WAV files: what is appended reads back, and failed writes are reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/WavWriter.h"
#include "platform/Audio.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(WavWriter, WhatIsAppendedReadsBackWithItsFormat) {
    std::string path =
        (fs::temp_directory_path() / ("ringfall-wavwriter-" + std::to_string(::getpid()) + ".wav"))
            .string();
    std::vector<int16_t> frames = {0, 1, -1, 32767, -32768, 1234, 7, -7};  // 4 stereo frames
    WavWriter w;
    std::string why;
    ASSERT_TRUE(w.Open(path, 22050, 2, &why)) << why;
    w.Append(std::span(frames).first(2));
    w.Append({});
    w.Append(std::span(frames).subspan(2));
    EXPECT_EQ(w.framesWritten(), 4u);
    ASSERT_TRUE(w.Close(&why)) << why;

    WavPcm wav = ParseWavPcm(ReadAll(path), path);
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.samples, frames);
    EXPECT_EQ(fs::file_size(path), 44u + 2 * frames.size()) << "a plain 44-byte header";
    EXPECT_THROW(ParseWav(ReadAll(path), path), std::runtime_error) << "a clip must be mono";
    fs::remove(path);
}

TEST(WavWriter, FailedWritesAreReportedNamingTheFile) {
    WavWriter w;
    std::string why;
    EXPECT_FALSE(w.Open("/nonexistent/dir/out.wav", 44100, 2, &why));
    EXPECT_EQ(why.rfind("cannot write /nonexistent/dir/out.wav (", 0), 0u) << why;

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
    ASSERT_TRUE(w.Open("/dev/full", 44100, 2, &why)) << why;
    std::vector<int16_t> second(2 * 44100, 100);
    w.Append(second);
    EXPECT_FALSE(w.Close(&why));
    EXPECT_EQ(why, "writing /dev/full failed");
}
