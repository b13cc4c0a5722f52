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

int Samples(double seconds) {
    return static_cast<int>(seconds * kRate + 0.5);
}

// Sines by recurrence: a unit phasor (cos, sin of the phase) turned by the step angle each
// sample, instead of a libm sine per sample and partial (which made the sounds most of the
// content load's time). It drifts from the exact sine by about 1e-16 a sample, far below the
// step of the 16-bit output (3e-5).
struct Phasor {
    double c = 1, s = 0;    // cos and sin of the phase, which starts at 0
    double dc = 1, ds = 0;  // of the step

    // A steady tone of f Hz: s is sin(2 pi f t) at t = i / kRate after i turns.
    static Phasor Tone(double f) {
        Phasor p;
        p.dc = std::cos(kTau * f / kRate);
        p.ds = std::sin(kTau * f / kRate);
        return p;
    }
    // A step of a gliding tone, radians; below 0.2 (1400 Hz) its sine and cosine come from
    // their series to the tenth power, which is exact in double precision.
    void SetStep(double a) {
        double a2 = a * a;
        ds = a * (1 - a2 / 6 * (1 - a2 / 20 * (1 - a2 / 42 * (1 - a2 / 72 * (1 - a2 / 110)))));
        dc = 1 - a2 / 2 * (1 - a2 / 12 * (1 - a2 / 30 * (1 - a2 / 56 * (1 - a2 / 90))));
    }
    void Turn() {
        double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
    }
    double Sin2() const { return 2 * s * c; }            // sin of twice the phase
    double Sin3() const { return s * (4 * c * c - 1); }  // sin of three times the phase
};

// Attack-then-exponential-decay envelope, one sample after another from t = 0: linear up to
// 1 over the attack (seconds), then falling by 1/e every decay seconds, by a constant factor
// per sample.
struct Envelope {
    double attack, decay, fall;
    double level = -1;  // below 0 until the attack is over
    int i = 0;          // samples of the attack so far

    Envelope(double attackSeconds, double decaySeconds)
        : attack(attackSeconds),
          decay(decaySeconds),
          fall(std::exp(-1.0 / (decaySeconds * kRate))) {}
    double Next() {
        if (level >= 0) {
            level *= fall;
            return level;
        }
        double t = static_cast<double>(i++) / kRate;
        if (t < attack) return t / attack;
        level = std::exp(-(t - attack) / decay);
        return level;
    }
};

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

// Three of them in a row: 18 dB an octave above the cutoff, for noise meant to stay low.
struct SteepLowPass {
    LowPass a, b, c;
    explicit SteepLowPass(double cutoff) : a(cutoff), b(cutoff), c(cutoff) {}
    double operator()(double x) { return c(b(a(x))); }
};

// A plucked, bell-like note: the tone the smash sound is pitched from.
Buffer Brick(double len) {
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise noise(11);
    LowPass click(3000);
    Phasor tone = Phasor::Tone(784);
    Envelope toneEnv(0.002, 0.045), crackEnv(0.0005, 0.008);
    for (double& v : b) {
        double partials = tone.s + 0.45 * tone.Sin2() + 0.2 * tone.Sin3();
        double crack = click(noise()) * crackEnv.Next();
        v = partials * toneEnv.Next() + 1.6 * crack;
        tone.Turn();
    }
    FadeEdges(b, 0.002);
    Normalize(b, 0.8);
    return b;
}

// A dull knock with a falling pitch: the ring struck on a dark segment.
Buffer BallBrick(double len) {
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise noise(23);
    LowPass thud(900);
    Phasor tone;
    Envelope glide(0, 0.03), toneEnv(0.002, 0.06), thudEnv(0.001, 0.02);
    for (double& v : b) {
        double f = 110 + 140 * glide.Next();
        tone.SetStep(kTau * f / kRate);
        tone.Turn();
        v = tone.s * toneEnv.Next() + 0.8 * thud(noise()) * thudEnv.Next();
    }
    FadeEdges(b, 0.002);
    Normalize(b, 0.85);
    return b;
}

// A soft, round knock at each landing: a short tone falling from 330 to 200 Hz (high enough
// for a phone's speaker) with a light tap of filtered noise on top, so that it is heard under
// the smashes without being sharp; it plays twice a second.
Buffer Jump(double len) {
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise noise(29);
    SteepLowPass tapTone(2400);
    LowPass tapLow(500);
    Phasor tone;
    Envelope glide(0, 0.035), body(0.003, 0.04), tap(0.0005, 0.005);
    for (double& v : b) {
        double f = 200 + 130 * glide.Next();
        tone.SetStep(kTau * f / kRate);
        tone.Turn();
        double hiss = tapTone(noise());
        double knock = hiss - tapLow(hiss);  // 500 Hz to 2.4 kHz
        v = (tone.s + 0.35 * tone.Sin2()) * body.Next() + 1.4 * knock * tap.Next();
    }
    FadeEdges(b, 0.003);
    Normalize(b, 0.8);
    return b;
}

// One piece of debris striking: a short ping of f Hz with a tick of noise at its start,
// added to b from start seconds on.
void AddPing(Buffer& b, double start, double f, double amp, double decay, Noise& noise) {
    Phasor tone = Phasor::Tone(f);
    SteepLowPass soft(4000);
    const double fall = std::exp(-1 / (decay * kRate));
    const double tickFall = std::exp(-1 / (0.0008 * kRate));
    double level = amp, tick = amp;
    for (size_t j = static_cast<size_t>(Samples(start)); j < b.size() && level > 1e-4; ++j) {
        b[j] += level * tone.s + tick * soft(noise());
        tone.Turn();
        level *= fall;
        tick *= tickFall;
    }
}

// The pieces of a smashed ring scattering: a patter of small knocks, thick at first and
// thinning out over a quarter of a second. The smash plays it as two layers, one to each
// side of where the ring breaks.
Buffer Shards(double len) {
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise pick(61), noise(67);
    auto unit = [&pick] { return pick() * 0.5 + 0.5; };
    for (int k = 0; k < 18; ++k) {
        double u = unit();
        double at = 0.004 + 0.2 * u * u;  // most early
        double f = 1400 + 3200 * unit();
        double amp = (0.4 + 0.6 * unit()) * std::exp(-at / 0.07);
        AddPing(b, at, f, amp, 0.003 + 0.006 * unit(), noise);
    }
    FadeEdges(b, 0.002);
    Normalize(b, 0.75);
    return b;
}

// A rising whoosh with a bright sweep: fire mode ignites.
Buffer FireStart(double len) {
    const double perSample = 1 / (kRate * len);  // of the sound's length
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise noise(37);
    LowPass lp(400);
    // The filter's cutoff rises from 400 Hz by 5000 Hz over the sound: its factor
    // exp(-2 pi cutoff / kRate) is multiplied by the same amount each sample.
    double keep = std::exp(-kTau * 400 / kRate);
    const double keepStep = std::exp(-kTau * 5000 * perSample / kRate);
    // The swell is the first half of a sine up to 1 / 1.6 of the sound, then stays at its end.
    Phasor swellArc;
    swellArc.dc = std::cos(3.14159265 * 1.6 * perSample);
    swellArc.ds = std::sin(3.14159265 * 1.6 * perSample);
    const double swellEnd = std::sin(3.14159265);
    // The pitch rises two octaves from 220 Hz, by the same ratio each sample.
    double f = 220;
    const double rise = std::pow(4.0, perSample);
    Phasor tone;
    for (size_t i = 0; i < b.size(); ++i) {
        double u = static_cast<double>(i) * perSample;
        lp.a = 1 - keep;
        keep *= keepStep;
        double swell = (u * 1.6 < 1 ? swellArc.s : swellEnd) * (1 - u * 0.6);
        swellArc.Turn();
        tone.SetStep(kTau * f / kRate);
        tone.Turn();
        f *= rise;
        b[i] = lp(noise()) * swell + 0.35 * tone.s * swell;
    }
    FadeEdges(b, 0.01);
    Normalize(b, 0.75);
    return b;
}

// A crackling roar that loops without a seam: every tone and modulation completes a whole
// number of cycles in the loop, and the filtered noise is run round the loop twice so that
// the filter's state at the end meets the start.
Buffer FireLoop(double len) {
    const size_t n = static_cast<size_t>(Samples(len));
    // One buffer for all: the noise, then the filtered noise (the first round only brings
    // the filter's state round), then the sound.
    Buffer b(n);
    Noise noise(41);
    for (double& v : b) v = noise();
    LowPass lp(700);
    for (double v : b) lp(v);
    for (double& v : b) v = lp(v);
    Noise pops(53);
    Phasor slow = Phasor::Tone(7 / len), slower = Phasor::Tone(3 / len);
    Phasor low = Phasor::Tone(55), lower = Phasor::Tone(83);
    for (size_t i = 0; i < n; ++i) {
        double flutter = 0.75 + 0.25 * slow.s * slower.s;
        double rumble = 0.3 * low.s + 0.15 * lower.s;
        b[i] = b[i] * flutter * 2.2 + rumble;
        slow.Turn();
        slower.Turn();
        low.Turn();
        lower.Turn();
    }
    // Crackles: short decaying clicks at fixed places, each wholly inside the loop.
    const double fall = std::exp(-1 / (0.004 * kRate));
    for (int k = 0; k < 18; ++k) {
        size_t at = static_cast<size_t>((pops() * 0.5 + 0.5) * static_cast<double>(n - 2000));
        double amp = 0.4 + 0.3 * pops();
        double level = 1;
        for (size_t j = 0; j < 1500 && at + j < n; ++j) {
            b[at + j] += amp * pops() * level;
            level *= fall;
        }
    }
    Normalize(b, 0.6);
    return b;
}

// A note with a few harmonics and a soft decay; f in Hz.
void AddNote(Buffer& b, double start, double dur, double f, double gain, double decay) {
    size_t s0 = std::min(static_cast<size_t>(Samples(start)), b.size());
    size_t len = std::min(static_cast<size_t>(Samples(dur)), b.size() - s0);
    // The release fades the last 30 ms so that the note does not end in a click; before it
    // the factor is 1.
    auto release = [dur](size_t i) {
        return std::max(0.0, std::min(1.0, (dur - static_cast<double>(i) / kRate) / 0.03));
    };
    size_t fadeFrom = len;
    while (fadeFrom > 0 && release(fadeFrom - 1) < 1) --fadeFrom;
    Phasor tone = Phasor::Tone(f);
    Envelope env(0.006, decay);
    double* out = b.data() + s0;
    for (size_t i = 0; i < len; ++i) {
        double partials = tone.s + 0.3 * tone.Sin2() + 0.1 * tone.Sin3();
        double v = gain * partials * env.Next();
        out[i] += i < fadeFrom ? v : v * release(i);
        tone.Turn();
    }
}

// The ball shattering, with weight: a deep boom falling from 90 to 40 Hz (with its octave, so
// that small speakers carry it), a crunch of breaking pieces, three falling notes of a minor
// chord, the last one held over a low rumble that dies away.
Buffer GameOver(double len) {
    Buffer b(static_cast<size_t>(Samples(len)));
    Noise noise(71), debris(73);
    SteepLowPass crunchTone(1500), rumbleTone(120);
    Phasor boom;
    Envelope glide(0, 0.12), boomEnv(0.004, 0.32), crunchEnv(0.001, 0.07), rumbleEnv(0.05, 0.45);
    for (double& v : b) {
        double f = 40 + 50 * glide.Next();
        boom.SetStep(kTau * f / kRate);
        boom.Turn();
        double low = (boom.s + 0.45 * boom.Sin2()) * boomEnv.Next();
        double crunch = crunchTone(noise()) * crunchEnv.Next();
        double rumble = rumbleTone(noise()) * rumbleEnv.Next();
        v = 1.1 * low + 1.5 * crunch + 2.5 * rumble;
    }
    for (int k = 0; k < 10; ++k) {
        double at = 0.01 + 0.12 * k / 10.0;
        AddPing(b, at, 700 + 1300 * (debris() * 0.5 + 0.5), 0.35 * std::exp(-at / 0.08), 0.006,
                noise);
    }
    AddNote(b, 0.16, 0.30, 392.00, 0.55, 0.16);        // G4
    AddNote(b, 0.36, 0.30, 311.13, 0.55, 0.16);        // E flat 4
    AddNote(b, 0.56, len - 0.56, 261.63, 0.6, 0.32);   // C4, held
    AddNote(b, 0.56, len - 0.56, 130.81, 0.45, 0.36);  // C3
    FadeEdges(b, 0.005);
    Normalize(b, 0.8);
    return b;
}

// The level is won, the loudest moment of a level: a quick rising arpeggio that lands on a
// full C major chord, strummed over a bass, with a sparkle of high notes on top.
Buffer GameCompl(double len) {
    Buffer b(static_cast<size_t>(Samples(len)));
    const double arpeggio[] = {523.25, 659.25, 783.99, 1046.50};  // C5 E5 G5 C6
    for (int k = 0; k < 4; ++k) AddNote(b, 0.085 * k, 0.40, arpeggio[k], 0.75, 0.13);
    // The chord, from the bass up, each note 6 ms after the one below it.
    const double chord[] = {130.81, 261.63, 329.63, 392.00, 523.25, 659.25, 783.99, 1046.50};
    const double gains[] = {0.8, 0.5, 0.42, 0.42, 0.42, 0.38, 0.34, 0.3};
    for (int k = 0; k < 8; ++k) {
        double at = 0.36 + 0.006 * k;
        AddNote(b, at, len - at, chord[k], gains[k], 0.7);
    }
    Noise pick(79);
    const double sparkle[] = {2093.0, 2637.0, 3136.0, 4186.0};  // C7 E7 G7 C8
    for (int k = 0; k < 8; ++k)
        AddNote(b, 0.38 + 0.07 * k + 0.02 * pick(), 0.25, sparkle[k % 4], 0.12, 0.08);
    // A soft saturation rounds off the peaks where the notes start together, so the jingle is
    // louder for its peak than a smash: the level's loudest moment with room to spare.
    Normalize(b, 1.0);
    for (double& v : b) v = std::tanh(2.2 * v);
    FadeEdges(b, 0.005);
    Normalize(b, 0.8);
    return b;
}

// v in [-1, 1] as a 16-bit sample, rounded half away from zero as std::lround does (which
// costs twice as much).
int16_t ToSample(double v) {
    double x = std::clamp(v, -1.0, 1.0) * 32767.0;
    int r = static_cast<int>(x);  // towards zero; x - r is exact
    double frac = x - r;
    if (frac >= 0.5)
        ++r;
    else if (frac <= -0.5)
        --r;
    return static_cast<int16_t>(r);
}

struct Recipe {
    const char* name;
    double seconds;  // the sound's length
    Buffer (*make)(double seconds);
};
const Recipe kRecipes[] = {
    {"brick", 0.16, Brick},          {"ball_brick", 0.22, BallBrick}, {"jump", 0.12, Jump},
    {"fire_start", 0.7, FireStart},  {"fire_loop", 1.0, FireLoop},    {"game_over", 1.45, GameOver},
    {"game_compl", 1.45, GameCompl}, {"shards", 0.26, Shards}};

const Recipe* Find(const std::string& name) {
    for (const Recipe& r : kRecipes)
        if (name == r.name) return &r;
    return nullptr;
}

std::vector<int16_t> Synthesise(const Recipe& r) {
    Buffer b = r.make(r.seconds);
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) out[i] = ToSample(b[i]);
    return out;
}

// The content's clips are made when their samples are first asked for: a run without a sound
// device never needs them.
const Content::Registration kRegister([] {
    AddClipGenerator("sfx", [](const Json& params) -> std::shared_ptr<AudioClip> {
        Content::Params::CheckKeys(params, {"sound"});
        if (!params.contains("sound") || !params["sound"].is_string())
            throw std::invalid_argument("params.sound: expected the name of a sound effect");
        std::string name = params["sound"].get<std::string>();
        const Recipe* r = Find(name);
        if (!r) throw std::invalid_argument("params.sound: no sound effect named \"" + name + "\"");
        auto clip = std::make_shared<AudioClip>();
        clip->sampleRate = kRate;
        clip->MakeSamplesLater(static_cast<size_t>(Samples(r->seconds)),
                               [r] { return Synthesise(*r); });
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
    const Recipe* r = Find(name);
    if (!r) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = kRate;
    clip->samples = Synthesise(*r);
    return clip;
}

}  // namespace rf::SoundSynth
