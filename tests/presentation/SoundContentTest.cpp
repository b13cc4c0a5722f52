// The sound sources and their WAV files: the reader, the headless backend and the shipped
// sound list with its synthesised clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drivers/headless/HeadlessAudio.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Services.h"
#include "presentation/AudioController.h"
#include "presentation/SoundSynth.h"

using namespace rf;

namespace {

// Builds a WAV image in memory with its header fields under the test's control. The samples go out
// as 16-bit values whatever bits and channels say, so a case with another format, channel count or
// depth differs in its header fields alone. With withData false the image ends after the fmt
// chunk.
std::string Wav(uint16_t format, uint16_t channels, uint16_t bits,
                const std::vector<int16_t>& samples, bool withData = true) {
    std::string b;
    // Numbers are written low byte first, as RIFF stores them: 8000 is 0x1F40 and becomes 40 1F 00
    // 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<char>(v & 0xff));
        b.push_back(static_cast<char>(v >> 8));
    };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    b += "RIFF";
    u32(36 + data);
    b += "WAVE";
    b += "LIST";  // an extra chunk the reader must step over
    // The size field says 3 and leaves out the pad byte. A reader that moved on by 3 instead of 4
    // would look for the next chunk one byte early and miss "fmt ".
    u32(3);
    b += "abc";
    b.push_back(0);  // pad byte of the odd-sized chunk
    b += "fmt ";
    u32(16);
    u16(format);
    u16(channels);
    u32(8000);
    // Bytes per second, 8000 * 2, followed by a block size of 2. Both stay at their mono 16-bit
    // values even when the arguments ask for something else.
    u32(16000);
    u16(2);
    u16(bits);
    if (withData) {
        b += "data";
        u32(data);
        // The cast keeps the bit pattern, so -32768 becomes 0x8000 and is written as 00 80.
        for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    }
    return b;
}

}  // namespace

TEST(Wav, ReadsMonoSixteenBitPcm) {
    // The two ends of the 16-bit range are among the samples, so a mistake with the sign or the
    // byte order changes what is read back.
    auto clip = ParseWav(Wav(1, 1, 16, {0, 1000, -32768, 32767}), "t.wav");
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{0, 1000, -32768, 32767}));
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
}

TEST(Wav, BadFilesAreNamedWithTheReason) {
    // Pairs of file bytes and a part of the message they must cause. The last file is cut inside
    // its samples: 12 bytes of RIFF header, 12 of LIST, 24 of fmt and 8 of data header put the
    // samples at byte 56, so three of them end at 62, and the first 60 bytes hold 4 of the 6 bytes
    // promised.
    const std::pair<std::string, const char*> cases[] = {
        {"not a wav at all", "no RIFF/WAVE header"},
        {Wav(3, 1, 16, {1}), "not PCM"},
        {Wav(1, 2, 16, {1, 2}), "mono"},
        {Wav(1, 1, 8, {1}), "16-bit"},
        {Wav(1, 1, 16, {}, false), "no data chunk"},
        {Wav(1, 1, 16, {1, 2, 3}).substr(0, 60), "past the end"},
    };
    for (const auto& [bytes, reason] : cases) {
        try {
            ParseWav(bytes, "sounds/x.wav");
            // Reached only when ParseWav returns without throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << reason << ": accepted";
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("sounds/x.wav"), std::string::npos) << msg;
            EXPECT_NE(msg.find(reason), std::string::npos) << msg;
        }
    }
    EXPECT_THROW(LoadWav("/nonexistent/x.wav"), std::runtime_error);
}

TEST(HeadlessAudio, PlayingLastsTheClipLengthOverThePitch) {
    Scene scene;
    scene.SetAudio(CreateHeadlessAudio());
    auto* s = scene.CreateObject("s")->Add<AudioSource>();
    s->clip = std::make_shared<AudioClip>();
    s->clip->sampleRate = 100;
    s->clip->samples.resize(50);  // 0.5 s
    // At pitch 2 the 0.5 s clip lasts 0.25 s, so after a delay of 0.1 s it ends 0.35 s from the
    // call.
    s->pitch = 2;
    EXPECT_FALSE(s->isPlaying());
    s->PlayDelayed(0.1f);
    EXPECT_TRUE(s->isPlaying()) << "a scheduled play counts as playing";
    // The checks fall at 0.30 s and 0.40 s, well to either side of the end at 0.35 s, so rounding
    // in the summed frame times cannot tip them.
    for (int i = 0; i < 6; ++i) scene.Frame(0.05f, 0.05f);  // 0.3 s: 0.1 delay + 0.25 s
    EXPECT_TRUE(s->isPlaying());
    scene.Frame(0.1f, 0.1f);
    EXPECT_FALSE(s->isPlaying());
    // No frame runs between Play and Stop, so the stop has to show at once rather than at the next
    // update.
    s->Play();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    s->sceneObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying()) << "a disabled source stops";
}

TEST(SoundContent, SevenSynthesisedSoundsLoadIntoTheBankTheSmashWithItsShards) {
    Scene scene;
    scene.SetAudio(CreateHeadlessAudio());
    Content::LoadScene(scene, std::string(RINGFALL_CONTENT_DIR) + "/sound.json");
    scene.Frame(0.02f, 0.02f);
    for (const char* name :
         {"brick", "ball_brick", "jump", "fire_start", "fire_loop", "game_over", "game_compl"}) {
        AudioSource* s = AudioController::Find(name);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_NE(s->clip, nullptr) << name;
        EXPECT_GT(s->clip->length(), 0.05f) << name;
        EXPECT_LT(s->clip->length(), 1.5f) << name << ": short";
        EXPECT_EQ(s->loop, std::string(name) == "fire_loop") << name;
        // The peak is held as an int because the magnitude of -32768 does not fit in 16 bits. A
        // sample at either end of the range then fails the limit below 32767.
        int peak = 0;
        for (int16_t v : s->clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 8000) << name << ": audible";
        EXPECT_LT(peak, 32767) << name << ": not clipped";
        // The looped sound is left out here: its end runs into its own start, not into silence, so
        // its seam is measured separately below.
        if (!s->loop) {
            EXPECT_LT(std::abs(s->clip->samples.front()), 200) << name << ": no click at the start";
            EXPECT_LT(std::abs(s->clip->samples.back()), 200) << name << ": no click at the end";
        }
    }
    // The loop's seam is a step like the ones inside the sound: within a few typical steps.
    const auto& loop = AudioController::Find("fire_loop")->clip->samples;
    // Sizes of the jumps between neighbouring samples, one fewer than there are samples.
    std::vector<int> steps;
    for (size_t i = 1; i < loop.size(); ++i) steps.push_back(std::abs(loop[i] - loop[i - 1]));
    // Puts the middle value in its sorted place without sorting the rest. A median is used so that
    // a few large jumps in the sound do not loosen the limit on the seam.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2),
                     steps.end());
    int median = steps[steps.size() / 2];
    // When the clip repeats, the last sample is followed by the first, so this difference is the
    // jump heard at the seam. With a median step of 50 it may be 200 at most.
    EXPECT_LE(std::abs(loop.front() - loop.back()), 4 * median);

    // The smash's layers: the same debris to each side of where the ring breaks, a little
    // apart in pitch so that the two sides differ, and under the smash itself.
    AudioSource* brick = AudioController::Find("brick");
    SceneObject* o = brick->sceneObject();
    ASSERT_EQ(o->childCount(), 2u);
    AudioSource* left = o->child(0)->Get<AudioSource>();
    AudioSource* right = o->child(1)->Get<AudioSource>();
    ASSERT_TRUE(left && right);
    // Both sides share one clip object, so the sample checks below on the left one hold for the
    // right one too.
    EXPECT_EQ(left->clip, right->clip);
    EXPECT_LT(left->panStereo, -0.3f);
    EXPECT_GT(right->panStereo, 0.3f);
    EXPECT_NE(left->pitch, right->pitch);
    EXPECT_LT(left->volume, brick->volume);
    EXPECT_LT(right->volume, brick->volume);
    const auto& shards = left->clip->Samples();
    int peak = 0;
    for (int16_t v : shards) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
    EXPECT_LT(std::abs(shards.front()), 200) << "no click at the start";
    EXPECT_LT(std::abs(shards.back()), 200) << "no click at the end";
}

TEST(SoundContent, OnDemandTheBanksLengthsAreKnownAndItsSamplesComeAsSynthesisedWhenAsked) {
    Scene scene;
    // Set before the load, since the clips made by LoadScene are the ones expected to put off
    // their samples.
    Assets::SetOnDemand(scene.services(), true);
    scene.SetAudio(CreateHeadlessAudio());
    Content::LoadScene(scene, std::string(RINGFALL_CONTENT_DIR) + "/sound.json");
    scene.Frame(0.02f, 0.02f);
    // Every synthesised sound is in the bank, as a sound or as a layer of one.
    std::vector<AudioSource*> sources;
    // The search covers child objects as well, because a layer of a sound sits on a child of that
    // sound's object and not beside it.
    scene.Find("Audio")->GetAllInChildren(sources);
    for (const std::string& name : SoundSynth::Names()) {
        auto it = std::find_if(sources.begin(), sources.end(), [&](AudioSource* s) {
            return s->clip && s->clip->name == "sfx_" + name;
        });
        ASSERT_NE(it, sources.end()) << name;
        AudioSource* s = *it;
        ASSERT_NE(s->clip, nullptr) << name;
        // A second clip synthesised straight from the name, as the reference for the one in the
        // bank.
        std::shared_ptr<AudioClip> made = SoundSynth::Make(name);
        EXPECT_TRUE(s->clip->madeLater()) << name;
        // The length is compared both before and after Samples() is called: it must be right while
        // the samples are still to be made, and making them must not change it.
        EXPECT_EQ(s->clip->length(), made->length()) << name;
        EXPECT_EQ(s->clip->Samples(), made->samples) << name;
        EXPECT_EQ(s->clip->length(), made->length()) << name;
    }
}

TEST(SoundContent, AMissingFileStopsTheLoadNamingIt) {
    Scene scene;
    const char* text =
        R"({"assets": [{"type": "AudioClip", "name": "x", "file": "sounds/missing.wav"}]})";
    try {
        // The third argument is the name that the text goes by in errors. The message must give
        // both that name and the file that the entry asks for.
        Content::LoadSceneText(scene, text, "content/sound.json");
        ADD_FAILURE() << "loaded";
    } catch (const Content::Error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("content/sound.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find("missing.wav"), std::string::npos) << msg;
    }
}

TEST(SoundContent, GeneratorEntriesAreCheckedLikeFiles) {
    // Entries paired with a part of the error they must cause: an unknown generator, an unknown
    // sound, an unknown parameter, a generator together with a file, and params without a
    // generator.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "AudioClip", "name": "x", "generator": "nope"})",
         "no sound generator named \"nope\""},
        {R"({"type": "AudioClip", "name": "x", "generator": "sfx", "params": {"sound": "boom"}})",
         "no sound effect named \"boom\""},
        {R"({"type": "AudioClip", "name": "x", "generator": "sfx", "params": {"tone": 3}})",
         "params.tone"},
        {R"({"type": "AudioClip", "name": "x", "generator": "sfx", "file": "a.wav"})", "not both"},
        {R"({"type": "AudioClip", "name": "x", "file": "a.wav", "params": {}})",
         "only for a generator"},
    };
    for (const auto& [entry, reason] : cases) {
        // A new scene for each entry, so that nothing left by one failed load can affect the next.
        Scene scene;
        try {
            Content::LoadSceneText(scene, std::string(R"({"assets": [)") + entry + "]}",
                                   "content/sound.json");
            ADD_FAILURE() << entry << ": loaded";
        } catch (const Content::Error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}
