// The level being played, shared by whatever picks a level and the attempt that plays it.
#pragma once

#include <cstdint>

namespace curbside {

// The level being played, kept across scene loads.
struct LevelInPlay {
  static constexpr char kSelectedLevelKey[] = "CurrentSelectedLevel";
  // Zero-based; set by the level selection, advanced by "next", kept across scene loads.
  static inline std::int32_t index = 0;

  // Starts a level: the index for the attempt, and the stored selection the reward cards deal
  // their hand from, so every way into a level (a level button, next, retry, the command line)
  // deals that level's hand.
  static void choose(std::int32_t levelIndex);
};

}  // namespace curbside
