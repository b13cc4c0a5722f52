// Sound without a device: play state kept by the game clock, nothing mixed.
#pragma once

#include <memory>

#include "platform/Audio.h"

namespace rf {

// Keeps "playing" true for the clip's length divided by pitch (forever when looping).
std::unique_ptr<AudioServer> CreateHeadlessAudio();

}  // namespace rf
