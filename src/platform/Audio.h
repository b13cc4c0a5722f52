// Sound seen by the game: clips, AudioSource components, and the AudioServer behind them
// (headless/ keeps play state by the clock; a device backend mixes for real).
#pragma once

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

class AudioSource : public ComponentOf<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Play();
    void PlayDelayed(float seconds);  // starts after seconds of game time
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
