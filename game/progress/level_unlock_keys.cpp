// The level unlock key table.
#include "game/progress/level_unlock_keys.h"

namespace curbside {

// Builds the table of unlock key names once, on first use, and looks up the key that a completed
// level opens.
const std::array<std::string, kUnlockKeyCount>& levelUnlockKeys() {
  static const std::array<std::string, kUnlockKeyCount> keys = [] {
    std::array<std::string, kUnlockKeyCount> k;
    const char* spelled[] = {"levelTwo",   "levelThere", "levelFour", "levelFive", "levelSix",
                             "levelSeven", "levelEight", "levelNine", "levelTen"};
    for (int j = 0; j < kUnlockKeyCount; ++j)
      k[j] = j < 9 ? std::string(spelled[j]) : "level" + std::to_string(j + 2);
    return k;
  }();
  return keys;
}

std::optional<std::string> unlockKeyAfterLevel(int completedIndex) {
  if (completedIndex < 0 || completedIndex >= kUnlockKeyCount) return std::nullopt;
  return levelUnlockKeys()[completedIndex];
}

}  // namespace curbside
