/*
 * Chooses one of three sound servers for a run: a loopback whose mixed frames go into a WAV file,
 * the sound device, or the headless server. A requested file that cannot be made fails Open, while
 * a missing device only costs the sound.
 */
#include "app/AudioSetup.h"

#include "app/Parts.h"
#include "core/Log.h"
#include "drivers/headless/HeadlessAudio.h"
#include "drivers/openal/OpenAlAudio.h"

namespace rf::app {

std::unique_ptr<AudioServer> OpenAudioDevice(std::string* why) {
    return parts::OpenAudioDevice(why);
}

bool AudioSetup::Open(const Options& o, bool window, std::string* error,
                      AudioDeviceOpener openDevice) {
    if (!o.audioOut.empty()) {
        std::string why;
        if (!wav_.Open(o.audioOut, OpenAlAudio::kMixRate, 2, &why)) {
            *error = "--audio-out: " + why;
            return false;
        }
        // The callback holds this, so the setup must stay where it is and outlive the server that
        // TakeServer hands out.
        server_ = parts::OpenAudioLoopback(
            [this](std::span<const int16_t> frames) { wav_.Append(frames); }, &why);
        if (!server_) {
            *error = "--audio-out: " + why;
            return false;
        }
        return true;
    }
    if (window) {
        std::string why;
        server_ = openDevice(&why);
        if (server_) return true;
        Log::Warning("audio: " + why + "; the game runs silent");
    }
    server_ = CreateHeadlessAudio();
    return true;
}

bool AudioSetup::Finish(std::string* error) {
    std::string why;
    if (wav_.Close(&why)) return true;
    *error = "--audio-out: " + why;
    return false;
}

}  // namespace rf::app
