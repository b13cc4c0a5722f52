// Streaming WAV files: what is appended reads back, and failed writes are reported.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// A file that cannot be written whole is an error naming it, and leaves nothing behind: what
// was at the path before stays as it was, and no temporary file remains.
TEST(WavWriter, FailedWritesAreReportedAndLeaveNothingBehind) {
    fs::path dir = fs::temp_directory_path() / ("ringfall-wavfail-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().find(".tmp-") != std::string::npos;
        return n;
    };
    WavWriter w;
    std::string why;
    EXPECT_FALSE(w.Open("/nonexistent/dir/out.wav", 44100, 2, &why));
    EXPECT_EQ(why.rfind("/nonexistent/dir/out.wav: cannot create a file beside it: ", 0), 0u)
        << why;
    EXPECT_FALSE(w.Open("/dev/full", 44100, 2, &why));
    EXPECT_EQ(why, "/dev/full: not a regular file (a device)");
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    EXPECT_FALSE(w.Open((dir / "pipe.wav").string(), 44100, 2, &why)) << "and does not block";
    EXPECT_EQ(why, (dir / "pipe.wav").string() + ": not a regular file (a named pipe)");

    // A disk that takes no more than 64 KiB of the file (the file size limit, which the
    // kernel enforces as a full disk would: the write fails with EFBIG).
    const std::string out = (dir / "mix.wav").string();
    std::ofstream(out) << "an earlier mix";
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WavWriter full;
        std::string childWhy;
        if (!full.Open(out, 44100, 2, &childWhy)) ::_exit(3);
        std::vector<int16_t> second(2 * 44100, 100);
        full.Append(second);
        bool closed = full.Close(&childWhy);
        bool named = childWhy.rfind(out + ": writing: ", 0) == 0;
        ::_exit(closed ? 1 : named ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: the message did not name it";
    EXPECT_EQ(ReadAll(out), "an earlier mix");
    EXPECT_EQ(leftovers(), 0);
    fs::remove_all(dir);
}
