// The room every voice is heard in: a light, short reverberation under the dry sound, which
// gives the mix its space. OpenAL Soft makes it with its effects extension (a reverb on an
// auxiliary slot every voice sends to), the same on every run, so a rendered mix keeps it;
// in the browser a WebAudio convolver after emscripten's OpenAL does. Without either the
// mix stays dry.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

namespace rf {

class Room {
public:
    // Sets the room up in the current context, on device; false (the mix stays dry) when this
    // OpenAL has no way to.
    bool Open(ALCdevice* device);
    // Sends a new source to the room (in the browser every voice reaches it anyway).
    void Feed(ALuint source) const;
    // Lets the room go; its sources are deleted first.
    void Close();

private:
    ALuint slot_ = 0;    // the auxiliary effect slot; 0 while closed
    ALuint effect_ = 0;  // the reverb in it
};

}  // namespace rf
