// The sound part (ringfall-sound.so): OpenAL Soft, on a device or rendering into memory.
#include "app/Parts.h"
#include "drivers/openal/OpenAlAudio.h"

extern "C" rf::AudioServer* ringfall_open_audio_device(std::string* why) {
    return rf::OpenAlAudio::OpenDevice(why).release();
}

extern "C" rf::AudioServer* ringfall_open_audio_loopback(const rf::app::parts::MixSink* sink,
                                                         std::string* why) {
    return rf::OpenAlAudio::OpenLoopback(*sink, why).release();
}
