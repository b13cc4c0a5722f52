/*
 * Forwards the play, stop and state calls of a sound source to the audio server of its scene, and
 * turns WAV bytes or named generators into clips. At static initialisation it registers a loader
 * for AudioClip content entries. A file entry goes through FindSoundFile, LoadWav, ParseWav and
 * ParseWavPcm, which walks the chunks. A generator entry is looked up in a map that
 * AddClipGenerator fills, so a generator has to be added before an entry that names it is loaded.
 */
#include "platform/Audio.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/Content.h"
#include "platform/Registry.h"
#include "platform/Resources.h"

namespace rf {

RF_COMPONENT(AudioSource);

// The fields are listed by hand: one missing here takes its default in copies, as playStart does
// with -1.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      panStereo(o.panStereo),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake) {}

namespace {
AudioServer* ServerOf(const AudioSource* s) {
    SceneObject* o = s->sceneObject();
    return o && o->scene() ? o->scene()->audio() : nullptr;
}
}  // namespace

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(float seconds) {
    // A negative delay starts at once, and so does NaN, for which the comparison is false.
    if (AudioServer* a = ServerOf(this)) a->Play(this, seconds > 0 ? seconds : 0);
}

void AudioSource::Stop() {
    if (AudioServer* a = ServerOf(this)) a->Stop(this);
}

bool AudioSource::isPlaying() const {
    AudioServer* a = ServerOf(this);
    return a && a->IsPlaying(this);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (AudioServer* a = ServerOf(this)) a->Remove(this);
}

void AudioSource::Fields(FieldVisitor& v) {
    Field(v, "clip", clip);
    Field(v, "volume", volume);
    Field(v, "pitch", pitch);
    Field(v, "panStereo", panStereo);
    Field(v, "loop", loop);
    Field(v, "mute", mute);
    Field(v, "playOnAwake", playOnAwake);
}

std::string AudioSource::Validate() const {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(volume >= 0 && volume <= 1)) return "volume must lie in 0..1";
    if (!(pitch > 0) || !std::isfinite(pitch)) return "pitch must be a number above 0";
    return {};
}

// frames() answers from laterFrames_ until the samples are made, so the length is known without
// running make. The count given here has to equal the number of samples make returns, or the
// length changes once they exist.
void AudioClip::MakeSamplesLater(size_t frames, std::function<std::vector<int16_t>()> make) {
    laterFrames_ = frames;
    MakeLater(
        [make = std::move(make)](Asset& self) { static_cast<AudioClip&>(self).samples = make(); });
}

// ---------------------------------------------------------------- WAV files

namespace {

// Little-endian. Each byte goes through uint8_t because char may be signed, and 0xAC would then
// spread ones over the upper bits. Bytes 44 AC 00 00 give 44100. The caller checks that all four
// bytes lie within b.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

}  // namespace

// Returns at the first data chunk, which needs a fmt chunk before it. Chunks of other kinds are
// stepped over, and the size field of the RIFF header is not read.
WavPcm ParseWavPcm(const std::string& b, const std::string& label) {
    auto bad = [&](const std::string& why) { return std::runtime_error(label + ": " + why); };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        throw bad("not a WAV file (no RIFF/WAVE header)");
    WavPcm wav;
    bool haveFmt = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id = b.substr(at, 4);
        // Held in 64 bits, so that body + size cannot wrap even for a size near 4 GiB.
        uint64_t size = U32(b, at + 4);
        size_t body = at + 8;
        if (body + size > b.size()) throw bad("chunk \"" + id + "\" runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) throw bad("fmt chunk too short");
            uint16_t format = U16(b, body), channels = U16(b, body + 2), bits = U16(b, body + 14);
            uint32_t rate = U32(b, body + 4);
            if (format != 1) throw bad("not PCM (format " + std::to_string(format) + ")");
            if (channels == 0) throw bad("no channels");
            if (bits != 16)
                throw bad("expected 16-bit samples, has " + std::to_string(bits) + "-bit");
            // sampleRate is an int, which cannot hold a rate above INT32_MAX.
            if (rate == 0 || rate > INT32_MAX) throw bad("sample rate must be positive");
            wav.sampleRate = static_cast<int>(rate);
            wav.channels = channels;
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) throw bad("data chunk before the fmt chunk");
            // A frame takes two bytes per channel: in stereo that is 4, so a 6-byte chunk leaves 2
            // over and is refused.
            if (size % (2 * static_cast<uint64_t>(wav.channels)) != 0)
                throw bad(wav.channels == 1 ? "data chunk holds half a sample"
                                            : "data chunk holds part of a frame");
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<int16_t>(U16(b, body + 2 * i));
            return wav;
        }
        // A 3-byte chunk whose body starts at 20 ends at 23, so the next one starts at 24.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    throw bad(haveFmt ? "no data chunk" : "no fmt chunk");
}

std::shared_ptr<AudioClip> ParseWav(const std::string& b, const std::string& label) {
    WavPcm wav = ParseWavPcm(b, label);
    if (wav.channels != 1)
        throw std::runtime_error(label + ": expected mono, has " + std::to_string(wav.channels) +
                                 " channels");
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = wav.sampleRate;
    clip->samples = std::move(wav.samples);
    return clip;
}

std::shared_ptr<AudioClip> LoadWav(const std::string& path) {
    return ParseWav(Resources::ReadFile(path, kMaxSoundFileBytes), path);
}

namespace {

// Built on first use, so a generator can be added from another file's static initialiser, whatever
// order those run in.
std::map<std::string, ClipGenerator>& ClipGenerators() {
    static std::map<std::string, ClipGenerator> m;
    return m;
}

std::string FindSoundFile(const std::string& file, const std::string& contentDir) {
    namespace fs = std::filesystem;
    if (fs::path(file).is_absolute()) return file;
    fs::path p = fs::path(contentDir) / file;
    if (!fs::exists(p))
        throw std::runtime_error("file: no sound file " + file + " in " + contentDir);
    return p.string();
}

std::shared_ptr<AudioClip> Generate(const Json& e) {
    if (!e["generator"].is_string()) throw Content::Error("generator: expected a generator name");
    std::string name = e["generator"].get<std::string>();
    auto it = ClipGenerators().find(name);
    if (it == ClipGenerators().end())
        throw Content::Error("generator: no sound generator named \"" + name + "\"");
    Json params = e.value("params", Json::object());
    // A generator reports bad parameters with invalid_argument, which is turned into a
    // Content::Error with the same text; exceptions of unrelated types pass through unchanged.
    try {
        return it->second(params);
    } catch (const std::invalid_argument& err) {
        throw Content::Error(err.what());
    }
}

const Content::Registration kRegister([] {
    Content::AddAssetLoader(
        "AudioClip", [](const Json& e, Services& run) -> std::shared_ptr<Asset> {
            for (auto it = e.begin(); it != e.end(); ++it)
                if (it.key() != "type" && it.key() != "name" && it.key() != "file" &&
                    it.key() != "generator" && it.key() != "params")
                    throw Content::Error(it.key() + ": unknown key");
            if (e.contains("generator")) {
                if (e.contains("file"))
                    throw Content::Error("file: give a file or a generator, not both");
                return Generate(e);
            }
            if (e.contains("params")) throw Content::Error("params: only for a generator");
            if (!e.contains("file") || !e["file"].is_string())
                throw Content::Error("file: expected a WAV file name");
            return LoadWav(FindSoundFile(e["file"].get<std::string>(), Resources::ContentDir(run)));
        });
});

}  // namespace

void AddClipGenerator(const std::string& name, ClipGenerator g) {
    // A later generator of the same name replaces the earlier one.
    ClipGenerators()[name] = std::move(g);
}

}  // namespace rf
