// The game's sound effects, synthesised from a recipe: the AudioClip generator "sfx" with
// params {"sound": NAME} makes one of "brick", "ball_brick", "jump", "fire_start",
// "fire_loop", "game_over", "game_compl" and "shards", a layer of "brick" (its samples when
// first asked for). The same samples
// come out on every run (fixed noise seeds, no clock), so nothing needs shipping but the
// recipe.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace rf::SoundSynth {

// The names of the effects, in a fixed order.
const std::vector<std::string>& Names();
// The clip of the named effect, 16-bit mono at 44.1 kHz; nullptr for an unknown name.
std::shared_ptr<AudioClip> Make(const std::string& name);

}  // namespace rf::SoundSynth
