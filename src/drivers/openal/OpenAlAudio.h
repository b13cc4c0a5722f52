// Sound through OpenAL (OpenAL Soft on the desktop, emscripten's OpenAL in the browser): a pool
// of voices reused as their sounds end, one buffer per clip shared by every source playing it,
// each voice placed left or right by its source's pan and heard in a small room, and every
// start, stop and change applied in the frame's audio update, at the game time it belongs to.
// Without a device, the mix can be rendered frame by frame (ALC_SOFT_loopback).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/Audio.h"

namespace rf {

class OpenAlAudio : public AudioServer {
public:
    // Rate of a rendered mix, frames per second.
    static constexpr int kMixRate = 44100;
    // Voices playing at once; a play beyond them takes the place of the oldest one.
    static constexpr size_t kMaxVoices = 32;

    // Receives a rendered mix: interleaved stereo 16-bit frames at kMixRate.
    using MixSink = std::function<void(std::span<const int16_t> interleaved)>;

    // Sound through the default output device; null when none opens (*why says what failed).
    static std::unique_ptr<OpenAlAudio> OpenDevice(std::string* why);
    // No device: each Update mixes the game time since the last one, exactly its samples, and
    // hands them to sink, so that a run's mix is the same every time. Null with *why when this
    // OpenAL cannot render without a device. Without the room the mix holds only the sounds
    // themselves, each ending where it ends.
    static std::unique_ptr<OpenAlAudio> OpenLoopback(MixSink sink, std::string* why,
                                                     bool withRoom = true);

    ~OpenAlAudio() override;

    void Play(AudioSource* s, float delay) override;
    void Stop(AudioSource* s) override;
    bool IsPlaying(const AudioSource* s) const override;
    void Remove(AudioSource* s) override;
    void Update(double now) override;

    // OpenAL sources made so far: the pool grows as sounds overlap, up to kMaxVoices.
    size_t voiceCount() const;
    // Voices with a sound waiting, playing or fading out.
    size_t busyVoices() const;
    // Clips that have a buffer.
    size_t bufferCount() const;
    // Frames handed to the sink so far (loopback).
    int64_t framesRendered() const;

private:
    struct Impl;
    explicit OpenAlAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rf
