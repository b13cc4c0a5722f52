// Sound seen by the game: clips, AudioSource components, and the AudioServer behind them
// (headless/ keeps play state by the clock; openal/ mixes for real, to a device or a file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "platform/Asset.h"
#include "platform/Scene.h"

namespace rf {

// Mono 16-bit PCM samples; length in seconds follows from the rate.
class AudioClip : public Asset {
public:
    int sampleRate = 44100;
    // Empty while a generated clip's samples are put off: Samples() makes them.
    std::vector<int16_t> samples;
    const std::vector<int16_t>& Samples() {
        Realize();
        return samples;
    }
    size_t frames() const { return madeLater() ? laterFrames_ : samples.size(); }
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0; }

    // The samples, frames of them, come from make when first asked for.
    void MakeSamplesLater(size_t frames, std::function<std::vector<int16_t>()> make);

private:
    size_t laterFrames_ = 0;
};

// Largest sound file read: about three minutes of 44.1 kHz stereo; the game's are short.
inline constexpr size_t kMaxSoundFileBytes = size_t{32} << 20;
// Reads a 16-bit PCM mono WAV file (a regular file of at most kMaxSoundFileBytes). Throws
// std::runtime_error naming the file and what is wrong with it.
std::shared_ptr<AudioClip> LoadWav(const std::string& path);
// Reads a WAV image already in memory; label names it in errors.
std::shared_ptr<AudioClip> ParseWav(const std::string& bytes, const std::string& label);

// The samples of a 16-bit PCM WAV image with any number of channels, interleaved.
struct WavPcm {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};
// Throws std::runtime_error as ParseWav does.
WavPcm ParseWavPcm(const std::string& bytes, const std::string& label);

// Named synthesisers for {"type": "AudioClip", "name": N, "generator": NAME, "params": {...}};
// a clip entry gives either a "file" (WAV, looked up in the content folder) or a generator.
// Throw std::invalid_argument naming "params.<key>" for bad parameters.
using ClipGenerator = std::function<std::shared_ptr<AudioClip>(const Json& params)>;
void AddClipGenerator(const std::string& name, ClipGenerator g);

// A sound source. Play and Stop go to the scene's AudioServer; without one they do nothing.
class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    // A copy starts stopped, whatever the original is doing.
    AudioSource(const AudioSource& o);

    // The clip is read when a play starts; volume, pitch, place, loop and mute may change
    // while it plays and are heard so from the frame's audio update on.
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    // Place in the stereo image: -1 at the left, 0 centred, 1 at the right (beyond: at the side).
    float panStereo = 0;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Play();                      // from the start, also when already playing
    void PlayDelayed(float seconds);  // starts after seconds of game time; playing meanwhile
    void Stop();
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
    // The content's volume lies in 0..1 and its pitch above 0 (the game raises the pitch
    // while it plays).
    std::string Validate() const override;

    // Backend state: game time at which the current play starts; < 0 when stopped.
    double playStart = -1;
};

// Plays what the sources ask for. The scene has at most one. Times are game time, so that a
// run sounds the same however fast its frames are computed.
class AudioServer {
public:
    virtual ~AudioServer() = default;
    // Starts s from the beginning delay seconds from now (0: in this frame); a play of s
    // already under way gives way to it.
    virtual void Play(AudioSource* s, float delay) = 0;
    virtual void Stop(AudioSource* s) = 0;
    // From Play (while a delayed start waits, too) until the sound ends or is stopped.
    virtual bool IsPlaying(const AudioSource* s) const = 0;
    // s is going away: what it plays stops and the server keeps nothing of it.
    virtual void Remove(AudioSource* s) = 0;
    // Once a frame after the frame's game code (Scene::Frame), now being the frame's game time
    // in seconds: starts the delayed plays that are due, applies changes of volume, pitch, loop
    // and mute to what plays, reuses the voices whose sound has ended and lets go of what it
    // kept for clips that are gone.
    virtual void Update(double now) = 0;
};

}  // namespace rf
