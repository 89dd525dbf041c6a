// Registers the game's audio components, so scene files can place them.
#pragma once

namespace curbside {

// Safe to call more than once.
void registerGameAudioTypes();

// No audio manager or music keeper, as at process start.
void resetAudioStatics();

}  // namespace curbside
