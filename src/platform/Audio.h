// Sound seen by the game: clips, AudioSource components, and the AudioServer behind them
// (headless/ keeps play state by the clock; a device backend mixes for real).
#pragma once

#include <string>
#include <vector>

#include "platform/Asset.h"
#include "platform/Scene.h"

namespace rf {

// Mono 16-bit PCM samples; length in seconds follows from the rate.
class AudioClip : public Asset {
public:
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0; }
};

// Largest sound file read: about three minutes of 44.1 kHz stereo; the game's are short.
inline constexpr size_t kMaxSoundFileBytes = size_t{32} << 20;
// Reads a 16-bit PCM mono WAV file (a regular file of at most kMaxSoundFileBytes). Throws
// std::runtime_error naming the file and what is wrong with it.
std::shared_ptr<AudioClip> LoadWav(const std::string& path);
// Reads a WAV image already in memory; label names it in errors.
std::shared_ptr<AudioClip> ParseWav(const std::string& bytes, const std::string& label);

// A sound source. Play and Stop go to the scene's AudioServer; without one they do nothing.
class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    // A copy starts stopped, whatever the original is doing.
    AudioSource(const AudioSource& o);

    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Play();                      // from the start, also when already playing
    void PlayDelayed(float seconds);  // starts after seconds of game time; playing meanwhile
    void Stop();
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // Backend state: game time at which the current play starts; < 0 when stopped.
    double playStart = -1;
};

// Plays what the sources ask for. The scene has at most one.
class AudioServer {
public:
    virtual ~AudioServer() = default;
    virtual void Play(AudioSource* s, float delay) = 0;
    virtual void Stop(AudioSource* s) = 0;
    virtual bool IsPlaying(const AudioSource* s) const = 0;
};

// Keeps "playing" true for the clip's length divided by pitch (forever when looping).
std::unique_ptr<AudioServer> CreateHeadlessAudio();

}  // namespace rf
