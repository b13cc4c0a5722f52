// The run's audio server: the mix rendered into a WAV file with --audio-out, the sound device
// when the game has a window (silence, said in one log line, when there is none), else the
// headless server, which keeps play state by the clock and mixes nothing.
#pragma once

#include <memory>
#include <string>

#include "app/Flags.h"
#include "core/WavWriter.h"
#include "platform/Audio.h"

namespace rf::app {

// Opens the sound device; null with *why when there is none.
using AudioDeviceOpener = std::unique_ptr<AudioServer> (*)(std::string* why);
std::unique_ptr<AudioServer> OpenAudioDevice(std::string* why);

class AudioSetup {
public:
    // Makes the server the options ask for; false with *error, one line naming --audio-out,
    // when its file cannot be written or the mix cannot be rendered.
    bool Open(const Options& o, bool window, std::string* error,
              AudioDeviceOpener openDevice = &OpenAudioDevice);
    // The server, for the scene. It writes into this setup's file: Finish after the scene.
    std::unique_ptr<AudioServer> TakeServer() { return std::move(server_); }
    // Completes the --audio-out file, if any; false with *error.
    bool Finish(std::string* error);

private:
    std::unique_ptr<AudioServer> server_;
    WavWriter wav_;
};

}  // namespace rf::app
