#include "presentation/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "platform/Content.h"

namespace rf::SoundSynth {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<double>;

// Deterministic white noise in [-1, 1].
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double operator()() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388607.5 - 1.0;
    }
};

int Samples(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }

// Attack-then-exponential-decay envelope; t and attack in seconds, decay is the time to fall to 1/e.
double Env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A short fade at both ends so that no sound starts or stops with a click.
void FadeEdges(Buffer& b, double seconds) {
    int n = std::min(Samples(seconds), static_cast<int>(b.size()) / 2);
    for (int i = 0; i < n; ++i) {
        double g = static_cast<double>(i) / n;
        b[static_cast<size_t>(i)] *= g;
        b[b.size() - 1 - static_cast<size_t>(i)] *= g;
    }
}

void Normalize(Buffer& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : b) v *= peak / m;
}

// One-pole low-pass; cutoff in Hz.
struct LowPass {
    double a, y = 0;
    explicit LowPass(double cutoff) : a(1 - std::exp(-kTau * cutoff / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// A plucked, bell-like note: the tone the smash sound is pitched from.
Buffer Brick() {
    Buffer b(static_cast<size_t>(Samples(0.16)));
    Noise noise(11);
    LowPass click(3000);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double tone = std::sin(kTau * 784 * t) + 0.45 * std::sin(kTau * 1568 * t) + 0.2 * std::sin(kTau * 2352 * t);
        double crack = click(noise()) * Env(t, 0.0005, 0.008);
        b[i] = tone * Env(t, 0.002, 0.045) + 1.6 * crack;
    }
    FadeEdges(b, 0.002);
    Normalize(b, 0.8);
    return b;
}

// A dull knock with a falling pitch: the ring struck on a dark segment.
Buffer BallBrick() {
    Buffer b(static_cast<size_t>(Samples(0.22)));
    Noise noise(23);
    LowPass thud(900);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 110 + 140 * std::exp(-t / 0.03);
        phase += kTau * f / kRate;
        b[i] = std::sin(phase) * Env(t, 0.002, 0.06) + 0.8 * thud(noise()) * Env(t, 0.001, 0.02);
    }
    FadeEdges(b, 0.002);
    Normalize(b, 0.85);
    return b;
}

// A soft, rounded blip at each landing; quiet, as it plays twice a second.
Buffer Jump() {
    Buffer b(static_cast<size_t>(Samples(0.11)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 260 + 180 * (t / 0.11);
        phase += kTau * f / kRate;
        b[i] = (std::sin(phase) + 0.25 * std::sin(2 * phase)) * Env(t, 0.004, 0.03);
    }
    FadeEdges(b, 0.003);
    Normalize(b, 0.5);
    return b;
}

// A rising whoosh with a bright sweep: fire mode ignites.
Buffer FireStart() {
    const double len = 0.7;
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise noise(37);
    LowPass lp(400);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / len;
        lp.a = 1 - std::exp(-kTau * (400 + 5000 * u) / kRate);
        double swell = std::sin(3.14159265 * std::min(1.0, u * 1.6)) * (1 - u * 0.6);
        double f = 220 * std::pow(4.0, u);
        phase += kTau * f / kRate;
        b[i] = lp(noise()) * swell + 0.35 * std::sin(phase) * swell;
    }
    FadeEdges(b, 0.01);
    Normalize(b, 0.75);
    return b;
}

// A crackling roar that loops without a seam: every tone and modulation completes a whole
// number of cycles in the loop, and the filtered noise is run round the loop twice so that
// the filter's state at the end meets the start.
Buffer FireLoop() {
    const double len = 1.0;
    const size_t n = static_cast<size_t>(Samples(len));
    Buffer raw(n);
    Noise noise(41);
    for (double& v : raw) v = noise();
    Buffer roar(n);
    LowPass lp(700);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) roar[i] = lp(raw[i]);
    Noise pops(53);
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double flutter = 0.75 + 0.25 * std::sin(kTau * 7 * t / len) * std::sin(kTau * 3 * t / len);
        double rumble = 0.3 * std::sin(kTau * 55 * t) + 0.15 * std::sin(kTau * 83 * t);
        b[i] = roar[i] * flutter * 2.2 + rumble;
    }
    // Crackles: short decaying clicks at fixed places, each wholly inside the loop.
    for (int k = 0; k < 18; ++k) {
        size_t at = static_cast<size_t>((pops() * 0.5 + 0.5) * static_cast<double>(n - 2000));
        double amp = 0.4 + 0.3 * pops();
        for (size_t j = 0; j < 1500 && at + j < n; ++j) {
            double t = static_cast<double>(j) / kRate;
            b[at + j] += amp * pops() * std::exp(-t / 0.004);
        }
    }
    Normalize(b, 0.6);
    return b;
}

// A note with a few harmonics and a soft decay; f in Hz.
void AddNote(Buffer& b, double start, double dur, double f, double gain, double decay) {
    size_t s0 = static_cast<size_t>(Samples(start));
    size_t len = static_cast<size_t>(Samples(dur));
    for (size_t i = 0; i < len && s0 + i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double tone = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t) + 0.1 * std::sin(kTau * 3 * f * t);
        double release = std::min(1.0, (dur - t) / 0.03);  // no click at the note's end
        b[s0 + i] += gain * tone * Env(t, 0.006, decay) * std::max(0.0, release);
    }
}

// Three falling notes, the last one held: the ball has shattered.
Buffer GameOver() {
    Buffer b(static_cast<size_t>(Samples(1.1)));
    AddNote(b, 0.00, 0.30, 392.00, 1.0, 0.18);  // G4
    AddNote(b, 0.22, 0.30, 329.63, 1.0, 0.18);  // E4
    AddNote(b, 0.44, 0.66, 261.63, 1.1, 0.30);  // C4
    AddNote(b, 0.44, 0.66, 130.81, 0.5, 0.30);
    FadeEdges(b, 0.005);
    Normalize(b, 0.8);
    return b;
}

// A rising major arpeggio ending on a chord: the level is won.
Buffer GameCompl() {
    Buffer b(static_cast<size_t>(Samples(1.3)));
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};  // C5 E5 G5 C6
    for (int k = 0; k < 4; ++k) AddNote(b, 0.11 * k, 0.45, notes[k], 0.8, 0.15);
    for (double f : notes) AddNote(b, 0.48, 0.82, f, 0.5, 0.35);
    FadeEdges(b, 0.005);
    Normalize(b, 0.8);
    return b;
}

struct Recipe {
    const char* name;
    Buffer (*make)();
};
const Recipe kRecipes[] = {{"brick", Brick},          {"ball_brick", BallBrick}, {"jump", Jump},
                           {"fire_start", FireStart}, {"fire_loop", FireLoop},   {"game_over", GameOver},
                           {"game_compl", GameCompl}};

const Content::Registration kRegister([] {
    AddClipGenerator("sfx", [](const Json& params) -> std::shared_ptr<AudioClip> {
        Content::Params::CheckKeys(params, {"sound"});
        if (!params.contains("sound") || !params["sound"].is_string())
            throw std::invalid_argument("params.sound: expected the name of a sound effect");
        std::string name = params["sound"].get<std::string>();
        std::shared_ptr<AudioClip> clip = Make(name);
        if (!clip) throw std::invalid_argument("params.sound: no sound effect named \"" + name + "\"");
        return clip;
    });
});

}  // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Recipe& r : kRecipes) n.emplace_back(r.name);
        return n;
    }();
    return names;
}

std::shared_ptr<AudioClip> Make(const std::string& name) {
    for (const Recipe& r : kRecipes) {
        if (name != r.name) continue;
        Buffer b = r.make();
        auto clip = std::make_shared<AudioClip>();
        clip->sampleRate = kRate;
        clip->samples.reserve(b.size());
        for (double v : b) clip->samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
        return clip;
    }
    return nullptr;
}

}  // namespace rf::SoundSynth
