// The run's audio: which server each kind of run gets, and the mix --audio-out writes, heard
// by analysing it as a listener would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AudioSetup.h"
#include "app/Flags.h"
#include "core/Json.h"
#include "core/Log.h"
#include "drivers/openal/OpenAlAudio.h"
#include "fixtures/TraceFile.h"

using namespace rf;
using namespace rf::app;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Stands for a sound device in the choice of servers.
struct FakeDevice : AudioServer {
    void Play(AudioSource*, float) override {}
    void Stop(AudioSource*) override {}
    bool IsPlaying(const AudioSource*) const override { return false; }
    void Remove(AudioSource*) override {}
    void Update(double) override {}
};
int g_deviceOpens = 0;
std::unique_ptr<AudioServer> DeviceOpens(std::string*) {
    ++g_deviceOpens;
    return std::make_unique<FakeDevice>();
}
std::unique_ptr<AudioServer> NoDevice(std::string* why) {
    ++g_deviceOpens;
    *why = "no sound output device could be opened";
    return nullptr;
}

}  // namespace

TEST(AudioSetup, EachKindOfRunGetsItsServer) {
    const std::string wav = (fs::temp_directory_path() /
                             ("ringfall-audio-setup-" + std::to_string(::getpid()) + ".wav"))
                                .string();
    enum Kind { Headless, Device, Mix };
    struct Case {
        const char* what;
        bool window;
        bool audioOut;
        AudioDeviceOpener device;
        Kind server;
        int deviceOpens;
        std::vector<std::string> log;
    } cases[] = {
        {"headless run", false, false, &DeviceOpens, Headless, 0, {}},
        {"window with a sound device", true, false, &DeviceOpens, Device, 1, {}},
        {"window without one: silent, said once",
         true,
         false,
         &NoDevice,
         Headless,
         1,
         {"audio: no sound output device could be opened; the game runs silent"}},
        {"headless run with --audio-out", false, true, &DeviceOpens, Mix, 0, {}},
        {"window with --audio-out: the mix goes to the file", true, true, &DeviceOpens, Mix, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        int sub = Log::Subscribe([&](Log::Level, const std::string& m) { lines.push_back(m); });
        g_deviceOpens = 0;
        Options o;
        if (c.audioOut) o.audioOut = wav;
        AudioSetup setup;
        std::string error;
        ASSERT_TRUE(setup.Open(o, c.window, &error, c.device)) << error;
        std::unique_ptr<AudioServer> server = setup.TakeServer();
        Log::Unsubscribe(sub);
        ASSERT_NE(server, nullptr);
        Kind kind = dynamic_cast<FakeDevice*>(server.get())    ? Device
                    : dynamic_cast<OpenAlAudio*>(server.get()) ? Mix
                                                               : Headless;
        EXPECT_EQ(kind, c.server);
        EXPECT_EQ(g_deviceOpens, c.deviceOpens);
        EXPECT_EQ(lines, c.log);
        server.reset();
        EXPECT_TRUE(setup.Finish(&error)) << error;
    }
    EXPECT_EQ(ParseWavPcm(ReadAll(wav), wav).frames(), 0u) << "an empty mix is an empty WAV";
    fs::remove(wav);
}

namespace {

// The dominant frequency of x[from, from + n) in Hz, by normalised autocorrelation: the
// shortest period whose correlation comes near the best one (so not a multiple of it), refined
// by a parabola through its neighbours. 0 when nothing periodic is found.
double DominantHz(const std::vector<float>& x, size_t from, size_t n, double loHz, double hiHz) {
    const int minLag = static_cast<int>(OpenAlAudio::kMixRate / hiHz);
    const int maxLag = static_cast<int>(OpenAlAudio::kMixRate / loHz) + 1;
    if (from + n > x.size() || static_cast<size_t>(maxLag) * 2 > n) return 0;
    std::vector<double> r(static_cast<size_t>(maxLag) + 2, 0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double c = 0, e = 0;
        for (size_t i = from; i + static_cast<size_t>(lag) < from + n; ++i) {
            c += x[i] * x[i + static_cast<size_t>(lag)];
            e += x[i] * x[i] + x[i + static_cast<size_t>(lag)] * x[i + static_cast<size_t>(lag)];
        }
        r[static_cast<size_t>(lag)] = e > 0 ? 2 * c / e : 0;
    }
    double best = *std::max_element(r.begin() + minLag, r.begin() + maxLag + 1);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double a = r[static_cast<size_t>(lag) - 1], b = r[static_cast<size_t>(lag)],
               c = r[static_cast<size_t>(lag) + 1];
        if (b < 0.5 || b < 0.9 * best || b < a || b < c) continue;
        double curve = a - 2 * b + c;
        return OpenAlAudio::kMixRate / (lag + (curve != 0 ? 0.5 * (a - c) / curve : 0));
    }
    return 0;
}

struct Played {
    std::string trace;
    std::string wav;
};

// One level played by the autoplay player in a program of its own (as each run is a launch),
// its sound mixed into a WAV unless wav is false.
Played PlayOneLevel(const fs::path& dir, const std::string& name, bool wav) {
    fs::path trace = dir / (name + ".jsonl"), out = dir / (name + ".wav");
    std::string cmd = std::string(RINGFALL_BIN_DIR) +
                      "/ringfall --headless --autoplay --seed 1 --frames 600" + " --data-dir " +
                      (dir / (name + "-data")).string() + " --trace " + trace.string() +
                      (wav ? " --audio-out " + out.string() : "") + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return {ReadAll(trace), wav ? ReadAll(out) : ""};
}

}  // namespace

TEST(AudioOut, ARunOfSmashesRisesInPitchInTheRenderedMix) {
    std::string tmpl = (fs::temp_directory_path() / "ringfall-audio-out-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    Played a = PlayOneLevel(dir, "a", true);
    Played again = PlayOneLevel(dir, "again", true);
    Played silent = PlayOneLevel(dir, "silent", false);
    fs::remove_all(dir);
    EXPECT_TRUE(a.wav == again.wav) << "the same run gives the same mix";
    EXPECT_TRUE(a.trace == silent.trace) << "mixing sound changes nothing in the game";

    WavPcm wav = ParseWavPcm(a.wav, "a.wav");
    ASSERT_EQ(wav.sampleRate, 44100);
    ASSERT_EQ(wav.channels, 2);
    std::vector<Json> events = test::ParseTrace(a.trace);
    long frames = events.back().at("frames");
    EXPECT_EQ(wav.frames(), static_cast<size_t>(frames) * 735) << "every frame's 1/60 s, exactly";

    // Headroom: the loudest moment stays below -1 dBFS, so nothing clips.
    int peak = 0;
    for (int16_t v : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << "audible";
    EXPECT_LT(peak, 29200);

    // The smashes, each heard on its own: no other sound started in the 1.5 s before it or
    // within its first 60 ms (the smash sound itself overlaps the next smash's).
    struct Smash {
        double t, pitch;
    };
    std::vector<Smash> smashes;
    std::vector<double> others;
    for (const Json& e : events) {
        if (e.at("ev") != "sound") continue;
        if (e.at("name") == "brick")
            smashes.push_back({e.at("t"), e.at("pitch")});
        else
            others.push_back(e.at("t"));
    }
    auto alone = [&](double t) {
        return std::none_of(others.begin(), others.end(),
                            [&](double o) { return o > t - 1.5 && o < t + 0.06; });
    };
    // Runs of such smashes, each less than 0.3 s after the one before, at rising pitch.
    std::vector<std::vector<Smash>> runs;
    for (size_t i = 0; i < smashes.size(); ++i) {
        if (!alone(smashes[i].t)) continue;
        bool extends = !runs.empty() && i > 0 && runs.back().back().t == smashes[i - 1].t &&
                       smashes[i].t - smashes[i - 1].t < 0.3 &&
                       smashes[i].pitch > smashes[i - 1].pitch;
        if (!extends) runs.emplace_back();
        runs.back().push_back(smashes[i]);
    }
    std::erase_if(runs, [](const auto& r) { return r.size() < 5; });
    ASSERT_FALSE(runs.empty()) << "a run of five smashes or more, heard alone";

    std::vector<float> left(wav.frames());
    for (size_t i = 0; i < left.size(); ++i) left[i] = wav.samples[2 * i] / 32768.0f;
    for (const auto& run : runs) {
        SCOPED_TRACE("the smashes from " + std::to_string(run.front().t) + " s");
        std::vector<double> hz, hzPerPitch;
        for (size_t k = 0; k < run.size(); ++k) {
            // From past the crack at the onset to the next smash (at most 60 ms).
            auto onset = static_cast<size_t>(std::llround(run[k].t * 44100));
            double gap = k + 1 < run.size() ? run[k + 1].t - run[k].t : 0.06;
            size_t n = static_cast<size_t>(std::min(gap, 0.06) * 44100) - 300;
            hz.push_back(DominantHz(left, onset + 300, n, 400, 4000));
            hzPerPitch.push_back(hz.back() / run[k].pitch);
        }
        std::vector<double> sorted = hzPerPitch;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                         sorted.end());
        double base = sorted[sorted.size() / 2];
        for (size_t k = 0; k < run.size(); ++k) {
            EXPECT_NEAR(hzPerPitch[k] / base, 1.0, 0.02)
                << "smash " << k << " at pitch " << run[k].pitch << " sounds at " << hz[k] << " Hz";
            if (k > 0) {
                EXPECT_GT(hz[k], hz[k - 1]) << "smash " << k;
            }
        }
    }
}
