// The OpenAL server, heard through its rendered mix: when sounds start, how pitch, volume,
// mute, loop and pan act, how a play ends without a click, how voices and buffers are kept,
// and the room the sounds are heard in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "drivers/openal/OpenAlAudio.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

constexpr int kRate = OpenAlAudio::kMixRate;
constexpr long kFrameSamples = kRate / 60;  // 735 samples in each 1/60 s frame

// A mono clip at the mix rate: level(t) for t in seconds.
std::shared_ptr<AudioClip> Clip(double seconds, const std::function<double(double)>& level) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = kRate;
    clip->samples.resize(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] =
            static_cast<int16_t>(std::lround(level(static_cast<double>(i) / kRate) * 32767));
    return clip;
}
std::shared_ptr<AudioClip> Flat(double seconds, double amplitude = 0.5) {
    return Clip(seconds, [=](double) { return amplitude; });
}
std::shared_ptr<AudioClip> Tone(double seconds, double hz = 440, double amplitude = 0.8) {
    return Clip(seconds, [=](double t) { return amplitude * std::sin(2 * M_PI * hz * t); });
}

// A scene whose sound is mixed into `mix` (the left channel, -1..1) and `right`, 1/60 s a
// frame; dry unless withRoom, so that each sound ends where it ends.
struct Mixer {
    Scene scene;
    OpenAlAudio* audio = nullptr;
    std::vector<float> mix, right;

    explicit Mixer(bool withRoom = false) {
        std::string why;
        auto server = OpenAlAudio::OpenLoopback(
            [this](std::span<const int16_t> frames) {
                for (size_t i = 0; i < frames.size(); i += 2) {
                    mix.push_back(frames[i] / 32767.0f);
                    right.push_back(frames[i + 1] / 32767.0f);
                }
            },
            &why, withRoom);
        if (!server) throw std::runtime_error("no loopback mix: " + why);
        audio = server.get();
        scene.SetAudio(std::move(server));
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool loop = false) {
        auto* s = scene.CreateObject("sound")->Add<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(1.0f / 60, 1.0f / 60);
    }
    long now() const { return static_cast<long>(mix.size()); }
    // First sample from `from` on louder than threshold, and the last one; -1 when none.
    long First(long from = 0, float threshold = 0.01f) const {
        for (size_t i = static_cast<size_t>(from); i < mix.size(); ++i)
            if (std::fabs(mix[i]) > threshold) return static_cast<long>(i);
        return -1;
    }
    long Last(float threshold = 0.01f) const {
        for (size_t i = mix.size(); i-- > 0;)
            if (std::fabs(mix[i]) > threshold) return static_cast<long>(i);
        return -1;
    }
    // Mean level of the samples [from, from + n) of the left channel (or of the right one).
    float Level(long from, long n, bool ofRight = false) const {
        const std::vector<float>& x = ofRight ? right : mix;
        double sum = 0;
        for (long i = from; i < from + n; ++i) sum += std::fabs(x.at(static_cast<size_t>(i)));
        return static_cast<float>(sum / static_cast<double>(n));
    }
    // Energy of both channels over [from, to), and how alike the channels are there (1: the
    // same, 0: unrelated).
    double Energy(long from, long to) const {
        double e = 0;
        for (long i = from; i < to; ++i)
            e += mix.at(static_cast<size_t>(i)) * mix[static_cast<size_t>(i)] +
                 right.at(static_cast<size_t>(i)) * right[static_cast<size_t>(i)];
        return e;
    }
    double Correlation(long from, long to) const {
        double lr = 0, ll = 0, rr = 0;
        for (long i = from; i < to; ++i) {
            double l = mix.at(static_cast<size_t>(i)), r = right.at(static_cast<size_t>(i));
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
    }
    // Largest change from one sample to the next in [from, to).
    float LargestStep(long from, long to) const {
        float step = 0;
        for (long i = std::max(from, 1L); i < to && i < now(); ++i)
            step = std::max(
                step, std::fabs(mix[static_cast<size_t>(i)] - mix[static_cast<size_t>(i - 1)]));
        return step;
    }
};

}  // namespace

TEST(OpenAlMix, RendersExactlyTheSamplesOfEachFrameOfGameTime) {
    Mixer m;
    m.Frames(1);
    EXPECT_EQ(m.now(), kFrameSamples);
    m.scene.Frame(0.25f, 0.25f);
    EXPECT_EQ(m.now(), kFrameSamples + kRate / 4);
    m.Frames(600);
    EXPECT_EQ(m.now(), 601 * kFrameSamples + kRate / 4) << "no drift over ten seconds";
    EXPECT_EQ(m.audio->framesRendered(), m.now());
    EXPECT_EQ(m.First(0, 1e-6f), -1) << "silence while nothing plays";
}

TEST(OpenAlMix, APlayStartsAtItsOwnSampleAndLastsItsClip) {
    const long clipSamples = 2000;
    struct Case {
        const char* what;
        float delay;
        long start;  // sample of the mix, the play being asked for after 3 frames
    } cases[] = {
        {"at once: at the frame's time", 0, 3 * kFrameSamples},
        {"after a delay of whole frames", 0.1f, 3 * kFrameSamples + kRate / 10},
        {"after a delay ending inside a frame", 0.0123f, 3 * kFrameSamples + 542},
        {"due under 3 ms into a frame: with the frame", 0.001f, 3 * kFrameSamples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        AudioSource* s = m.Source(Flat(clipSamples / double(kRate)));
        m.Frames(3);
        s->PlayDelayed(c.delay);
        EXPECT_TRUE(s->isPlaying()) << "playing from the call, while the start waits too";
        m.Frames(20);
        EXPECT_EQ(m.First(), c.start);
        EXPECT_EQ(m.Last(), c.start + clipSamples - 1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(m.audio->busyVoices(), 0u) << "the voice is free again";
    }
}

TEST(OpenAlMix, PitchSpeedsOrSlowsTheClip) {
    const long clipSamples = 4410;
    for (float pitch : {2.0f, 0.5f, 1.25f, -2.0f}) {
        SCOPED_TRACE(pitch);
        Mixer m;
        AudioSource* s = m.Source(Flat(clipSamples / double(kRate)));
        s->pitch = pitch;
        s->Play();
        m.Frames(30);
        long heard = m.Last() - m.First() + 1;
        EXPECT_NEAR(heard, clipSamples / std::fabs(pitch), 3) << "a negative pitch plays forwards";
    }
}

TEST(OpenAlMix, ChangesMadeWhilePlayingAreHeardFromTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(AudioSource*)> change;
        float levelAfter;  // of the level before
        bool playing;
    } cases[] = {
        {"volume halved", [](AudioSource* s) { s->volume = 0.5f; }, 0.5f, true},
        {"muted: silent but playing", [](AudioSource* s) { s->mute = true; }, 0, true},
        {"no longer looping: ends with the clip", [](AudioSource* s) { s->loop = false; }, 0,
         false},
        {"nothing changed", [](AudioSource*) {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        AudioSource* s = m.Source(Flat(0.1), true);
        s->Play();
        m.Frames(10);
        float before = m.Level(m.now() - kFrameSamples, kFrameSamples);
        ASSERT_GT(before, 0.1f);
        c.change(s);
        m.Frames(12);  // 0.2 s: past the end of the clip's turn
        EXPECT_NEAR(m.Level(m.now() - kFrameSamples, kFrameSamples), before * c.levelAfter, 0.002f);
        EXPECT_EQ(s->isPlaying(), c.playing);
    }
    Mixer m;
    AudioSource* s = m.Source(Flat(0.5));
    s->Play();
    m.Frames(5);
    s->mute = true;
    m.Frames(5);
    s->mute = false;
    m.Frames(5);
    EXPECT_GT(m.Level(m.now() - kFrameSamples, kFrameSamples), 0.1f) << "unmuted, heard again";
}

TEST(OpenAlMix, EndingAPlayFadesItOutWithoutAClick) {
    struct Case {
        const char* what;
        std::function<void(Mixer&, AudioSource*)> end;
        bool playingAfter;
    } cases[] = {
        {"stopped", [](Mixer&, AudioSource* s) { s->Stop(); }, false},
        {"its object deactivated",
         [](Mixer&, AudioSource* s) { s->sceneObject()->SetActive(false); }, false},
        {"played again from the start", [](Mixer&, AudioSource* s) { s->Play(); }, true},
        {"destroyed", [](Mixer& m, AudioSource* s) { m.scene.DestroyImmediate(s->sceneObject()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        AudioSource* s = m.Source(Tone(1.0), true);
        s->Play();
        m.Frames(7);  // ends 0.117 s into the tone, far from a zero crossing
        long at = m.now();
        float steady = m.LargestStep(at - 4 * kFrameSamples, at);
        c.end(m, s);
        if (std::string(c.what) != "destroyed") {
            EXPECT_EQ(s->isPlaying(), c.playingAfter);
        }
        m.Frames(6);
        EXPECT_LE(m.LargestStep(at - 4 * kFrameSamples, m.now()), steady * 1.05f)
            << "no jump in the wave";
        if (!c.playingAfter) {
            EXPECT_EQ(m.First(at + 2 * kFrameSamples, 1e-4f), -1) << "silent within two frames";
            EXPECT_EQ(m.audio->busyVoices(), 0u);
        }
    }
}

TEST(OpenAlMix, VoicesAreReusedAndCopiesShareTheirClipsBuffer) {
    Mixer m;
    AudioSource* original = m.Source(Flat(0.05));
    for (int i = 0; i < 20; ++i) {  // one after another: one voice
        auto* copy = m.scene.Instantiate(original->sceneObject())->Get<AudioSource>();
        copy->Play();
        m.Frames(4);
    }
    EXPECT_EQ(m.audio->voiceCount(), 1u);
    EXPECT_EQ(m.audio->bufferCount(), 1u);

    std::vector<AudioSource*> copies;
    for (int i = 0; i < 5; ++i) {  // overlapping: a voice each, still one buffer
        copies.push_back(m.scene.Instantiate(original->sceneObject())->Get<AudioSource>());
        copies.back()->Play();
    }
    m.Frames(1);
    EXPECT_EQ(m.audio->voiceCount(), 5u);
    EXPECT_EQ(m.audio->bufferCount(), 1u);
    m.Frames(5);
    EXPECT_EQ(m.audio->busyVoices(), 0u);
}

TEST(OpenAlMix, BeyondTheVoicesTheOldestPlayGivesWay) {
    Mixer m;
    auto clip = Flat(2.0, 0.01);
    std::vector<AudioSource*> sources;
    const size_t extra = 6;
    for (size_t i = 0; i < OpenAlAudio::kMaxVoices + extra; ++i) {
        sources.push_back(m.Source(clip));
        sources.back()->Play();
        m.Frames(1);
    }
    EXPECT_EQ(m.audio->voiceCount(), OpenAlAudio::kMaxVoices);
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(sources[i]->isPlaying(), i >= extra) << "play " << i;
    AudioSource* loop = sources.back();
    loop->loop = true;
    m.Frames(1);
    for (int i = 0; i < 40; ++i) {  // one-shot sounds give way before a loop does
        m.Source(clip)->Play();
        m.Frames(1);
    }
    EXPECT_TRUE(loop->isPlaying());
}

TEST(OpenAlMix, AClipsBufferIsReleasedWhenTheClipIsGone) {
    Mixer m;
    AudioSource* a = m.Source(Flat(0.1));
    AudioSource* b = m.Source(Flat(0.1));
    a->Play();
    b->Play();
    m.Frames(1);
    EXPECT_EQ(m.audio->bufferCount(), 2u);
    a->clip.reset();  // the voice keeps the clip while it plays it
    m.scene.Destroy(b->sceneObject());
    m.Frames(3);  // b's sound fades out, then its voice lets the clip go
    EXPECT_EQ(m.audio->bufferCount(), 1u) << "b's clip went with b";
    EXPECT_GT(m.Level(m.now() - 100, 100), 0.1f) << "a plays on";
    m.Frames(4);
    EXPECT_EQ(m.audio->bufferCount(), 0u);

    AudioSource* c = m.Source(Flat(0.1));  // a new clip, perhaps where an old one was
    c->Play();
    m.Frames(2);
    EXPECT_EQ(m.audio->bufferCount(), 1u);
    EXPECT_GT(m.Level(m.now() - 100, 100), 0.1f);
}

TEST(OpenAlMix, AWaitingStartCanBeCancelled) {
    struct Case {
        const char* what;
        bool active;  // an inactive object's source is never woken, and destroyed without hooks
        std::function<void(Mixer&, AudioSource*)> cancel;
    } cases[] = {
        {"stopped", true, [](Mixer&, AudioSource* s) { s->Stop(); }},
        {"destroyed", true, [](Mixer& m, AudioSource* s) { m.scene.Destroy(s->sceneObject()); }},
        {"never woken, destroyed", false,
         [](Mixer& m, AudioSource* s) { m.scene.Destroy(s->sceneObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        SceneObject* o = m.scene.CreateObject("sound");
        o->SetActive(c.active);
        auto* s = o->Add<AudioSource>();
        s->clip = Flat(0.1);
        s->PlayDelayed(0.5f);
        m.Frames(10);
        c.cancel(m, s);
        m.Frames(40);
        EXPECT_EQ(m.First(), -1) << "nothing heard";
        EXPECT_EQ(m.audio->busyVoices(), 0u);
    }
}

TEST(OpenAlMix, PanPlacesASoundBetweenTheChannels) {
    struct Case {
        float pan;
        double rightOverLeftDb;  // at least (a side: the other channel is silent)
        double atMostDb;
    } cases[] = {
        {0, -0.1, 0.1},  {0.25, 3, 12},   {0.5, 8, 20}, {1, 60, 1e9},
        {-0.5, -20, -8}, {-1, -1e9, -60}, {4, 60, 1e9},  // beyond a side: at the side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        Mixer m;
        AudioSource* s = m.Source(Tone(0.5));
        s->panStereo = c.pan;
        s->Play();
        m.Frames(12);
        long from = 2 * kFrameSamples, n = 8 * kFrameSamples;
        double db = 20 * std::log10((m.Level(from, n, true) + 1e-9) / (m.Level(from, n) + 1e-9));
        EXPECT_GE(db, c.rightOverLeftDb);
        EXPECT_LE(db, c.atMostDb);
    }
    Mixer m;  // moved while it plays: heard from the next frame on
    AudioSource* s = m.Source(Tone(1.0));
    s->Play();
    m.Frames(6);
    s->panStereo = -1;
    m.Frames(6);
    long last = m.now() - kFrameSamples;
    EXPECT_LT(m.Level(last, kFrameSamples, true), 1e-4f);
    EXPECT_GT(m.Level(last, kFrameSamples), 0.3f);
}

TEST(OpenAlMix, TheRoomAddsAQuietTailThatDiesAwayInBothChannels) {
    // A 50 ms tone, centred, with the room and without.
    auto render = [](bool withRoom) {
        auto m = std::make_unique<Mixer>(withRoom);
        m->Source(Tone(0.05, 660))->Play();
        m->Frames(90);  // 1.5 s
        return m;
    };
    auto dryMix = render(false), roomMix = render(true), againMix = render(true);
    const Mixer &dry = *dryMix, &room = *roomMix, &again = *againMix;
    EXPECT_TRUE(room.mix == again.mix && room.right == again.right) << "the same every time";

    const long end = static_cast<long>(0.05 * kRate);
    const double sound = dry.Energy(0, end);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(dry.Energy(end + 200, dry.now()), 0) << "dry: nothing after the sound";
    EXPECT_NEAR(room.Energy(0, end) / sound, 1, 0.25) << "the sound itself as it was";
    // The tail over the next half second, against the sound: light, but there.
    double tailDb = 10 * std::log10(room.Energy(end, end + kRate / 2) / sound);
    EXPECT_GT(tailDb, -22);
    EXPECT_LT(tailDb, -11);
    EXPECT_LT(room.Correlation(end + kRate / 20, end + kRate / 2), 0.9)
        << "the tail differs between the channels, so the room is heard round the sound";
    double lateDb = 10 * std::log10(room.Energy(kRate, kRate * 3 / 2) / sound + 1e-30);
    EXPECT_LT(lateDb, -60) << "it dies away within a second";
}
