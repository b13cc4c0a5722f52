// The run's audio: which server each kind of run gets, and the mix --audio-out writes, heard
// by analysing it as a listener would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/AudioSetup.h"
#include "app/Flags.h"
#include "core/Json.h"
#include "core/Log.h"
#include "drivers/openal/OpenAlAudio.h"
#include "fixtures/TraceFile.h"
#include "presentation/SoundSynth.h"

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

// A run of the autoplay player in a program of its own (as each run is a launch), its sound
// mixed into a WAV unless wav is false; by default one level.
Played Play(const fs::path& dir, const std::string& name, bool wav,
            const std::string& run = "--seed 1 --frames 600") {
    fs::path trace = dir / (name + ".jsonl"), out = dir / (name + ".wav");
    std::string cmd = std::string(RINGFALL_BIN_DIR) + "/ringfall --headless --autoplay " + run +
                      " --data-dir " + (dir / (name + "-data")).string() + " --trace " +
                      trace.string() + (wav ? " --audio-out " + out.string() : "") + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return {ReadAll(trace), wav ? ReadAll(out) : ""};
}

}  // namespace

TEST(AudioOut, ARunOfSmashesRisesInPitchInTheRenderedMix) {
    std::string tmpl = (fs::temp_directory_path() / "ringfall-audio-out-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    Played a = Play(dir, "a", true);
    Played again = Play(dir, "again", true);
    Played silent = Play(dir, "silent", false);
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

    // Both channels summed: a smash is placed to one side, and on its far channel the shards
    // panned the other way weigh more than the smash itself.
    std::vector<float> mid(wav.frames());
    for (size_t i = 0; i < mid.size(); ++i)
        mid[i] = (wav.samples[2 * i] + wav.samples[2 * i + 1]) / 65536.0f;
    for (const auto& run : runs) {
        SCOPED_TRACE("the smashes from " + std::to_string(run.front().t) + " s");
        std::vector<double> hz, hzPerPitch;
        for (size_t k = 0; k < run.size(); ++k) {
            // From past the crack at the onset to the next smash (at most 60 ms).
            auto onset = static_cast<size_t>(std::llround(run[k].t * 44100));
            double gap = k + 1 < run.size() ? run[k + 1].t - run[k].t : 0.06;
            size_t n = static_cast<size_t>(std::min(gap, 0.06) * 44100) - 300;
            hz.push_back(DominantHz(mid, onset + 300, n, 400, 4000));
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

namespace {

// Loudness as ITU-R BS.1770 measures it: both channels through its K-weighting filter (a
// shelf that lifts the highs by 4 dB, a high-pass at 38 Hz, made for the mix rate as
// libebur128 makes them), and a block's loudness from the mean square of its samples.
struct Loudness {
    std::vector<double> weighted[2];

    explicit Loudness(const WavPcm& wav) {
        const double rate = wav.sampleRate;
        struct Biquad {
            double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            double operator()(double x) {
                double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1, x1 = x, y2 = y1, y1 = y;
                return y;
            }
        };
        double k = std::tan(M_PI * 1681.974450955533 / rate), q = 0.7071752369554196;
        double vh = std::pow(10, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
        double a0 = 1 + k / q + k * k;
        const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                           (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
                           (1 - k / q + k * k) / a0};
        k = std::tan(M_PI * 38.13547087602444 / rate), q = 0.5003270373238773;
        a0 = 1 + k / q + k * k;
        const Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
        for (int c = 0; c < 2; ++c) {
            Biquad f1 = shelf, f2 = highPass;
            for (size_t i = 0; i < wav.frames(); ++i)
                weighted[c].push_back(f2(f1(wav.samples[2 * i + c] / 32768.0)));
        }
    }
    size_t frames() const { return weighted[0].size(); }
    // LUFS of the mix from `from` for `seconds`, in a block of at least 400 ms (silence after).
    double Block(double from, double seconds) const {
        auto a = static_cast<size_t>(std::max(0.0, from) * 44100);
        auto b = std::min(frames(), a + static_cast<size_t>(seconds * 44100));
        double sum = 0;
        for (const auto& ch : weighted)
            for (size_t i = a; i < b; ++i) sum += ch[i] * ch[i];
        return -0.691 + 10 * std::log10(sum / (std::max(seconds, 0.4) * 44100) + 1e-30);
    }
};

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

TEST(AudioOut, TenLevelsMixInStereoWithLandingsUnderTheSmashesAndTheWinOnTop) {
    std::string tmpl = (fs::temp_directory_path() / "ringfall-audio-mix-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    Played run = Play(dir, "mix", true, "--levels 10 --seed 3");
    fs::remove_all(dir);
    WavPcm wav = ParseWavPcm(run.wav, "mix.wav");
    ASSERT_EQ(wav.channels, 2);
    std::vector<Json> events = test::ParseTrace(run.trace);

    // Headroom: below -1 dBFS everywhere.
    int peak = 0;
    for (int16_t v : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LT(peak, 29204);

    // Stereo: the channels differ (the room, the smashes placed where the rings break), but
    // the mix stays centred on the whole: the side signal well under the middle one.
    double mid = 0, side = 0;
    for (size_t i = 0; i < wav.frames(); ++i) {
        double l = wav.samples[2 * i], r = wav.samples[2 * i + 1];
        mid += (l + r) * (l + r);
        side += (l - r) * (l - r);
    }
    double sideDb = 10 * std::log10(side / mid);
    EXPECT_GT(sideDb, -25) << "not mono";
    EXPECT_LT(sideDb, -6) << "not lopsided";

    struct Sound {
        std::string name;
        double t, length;
    };
    std::vector<Sound> sounds;
    std::map<std::string, double> lengths;
    for (const std::string& n : SoundSynth::Names()) lengths[n] = SoundSynth::Make(n)->length();
    for (const Json& e : events)
        if (e.at("ev") == "sound")
            sounds.push_back({e.at("name"), e.at("t").get<double>() + e.at("delay").get<double>(),
                              lengths.at(e.at("name")) / e.at("pitch").get<double>()});
    Loudness mix(wav);

    // Smashes placed left and right of the middle: the first 30 ms of each, channel against
    // channel.
    std::vector<double> placement;
    for (const Sound& s : sounds) {
        if (s.name != "brick") continue;
        auto a = static_cast<size_t>(s.t * 44100);
        double l = 0, r = 0;
        for (size_t i = a; i < a + 1300 && i < wav.frames(); ++i) {
            l += std::pow(wav.samples[2 * i], 2);
            r += std::pow(wav.samples[2 * i + 1], 2);
        }
        placement.push_back(10 * std::log10((r + 1) / (l + 1)));
    }
    ASSERT_GT(placement.size(), 100u);
    std::sort(placement.begin(), placement.end());
    EXPECT_LT(placement[placement.size() / 10], -2) << "a tenth of the smashes a side to the left";
    EXPECT_GT(placement[placement.size() * 9 / 10], 2) << "and to the right";

    // A landing heard alone (no other sound just before or while it sounds) against a smash as
    // the smashes come: 6 to 10 dB under.
    std::vector<double> smash, landing;
    for (size_t k = 0; k < sounds.size(); ++k) {
        const Sound& s = sounds[k];
        bool alone = std::none_of(sounds.begin(), sounds.end(), [&](const Sound& o) {
            return &o != &s && o.t > s.t - 0.15 && o.t < s.t + s.length;
        });
        if (s.name == "brick") smash.push_back(mix.Block(s.t, s.length));
        if (s.name == "jump" && alone) landing.push_back(mix.Block(s.t, s.length));
    }
    ASSERT_GT(landing.size(), 20u);
    double under = Median(smash) - Median(landing);
    EXPECT_GE(under, 6) << "landings " << under << " dB under the smashes";
    EXPECT_LE(under, 10) << "landings " << under << " dB under the smashes";

    // The win: in each level, the loudest 400 ms while its jingle sounds are louder than any
    // other 400 ms of the level.
    std::vector<double> builds, jingles;
    for (const Json& e : events)
        if (e.at("ev") == "build") builds.push_back(e.at("t"));
    for (const Sound& s : sounds)
        if (s.name == "game_compl" && (s.t + s.length) * 44100 < mix.frames())
            jingles.push_back(s.t);
    ASSERT_GE(jingles.size(), 5u);
    const double jingleLength = lengths.at("game_compl");
    for (size_t k = 0; k + 1 < builds.size(); ++k) {
        double win = -1e9, other = -1e9;
        for (double t = builds[k]; t + 0.4 <= builds[k + 1]; t += 0.05) {
            auto overlaps = [t, jingleLength](double j) {
                return t < j + jingleLength && t + 0.4 > j;
            };
            bool ours = std::any_of(jingles.begin(), jingles.end(), [&](double j) {
                return j >= builds[k] && j < builds[k + 1] && overlaps(j);
            });
            double block = mix.Block(t, 0.4);
            if (ours)
                win = std::max(win, block);
            else if (std::none_of(jingles.begin(), jingles.end(), overlaps))
                other = std::max(other, block);
        }
        if (win < -1e8) continue;  // a level without a win, or its jingle cut off by the end
        EXPECT_GT(win, other + 1) << "level " << k + 1 << ": the win at " << win
                                  << " LUFS, the loudest other moment at " << other;
    }
}
