// Registers the game's audio components, so scene files can place them.
#pragma once

namespace curbside {

// Safe to call more than once.
void registerGameAudioTypes();

}  // namespace curbside
