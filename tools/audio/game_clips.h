// The game's clips, composed from the synthesiser: two music loops and the sound effects.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"

namespace curbside {

// Each clip's name is its file name without ".wav"; the two music loops repeat seamlessly.
std::vector<AudioClip> makeGameClips();

}  // namespace curbside
