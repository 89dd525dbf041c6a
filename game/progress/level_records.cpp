// How each level went: reading and keeping the best rating and time per level.
#include "game/progress/level_records.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/store/pref_store.h"

namespace curbside {

// Keeps each level's best star rating and best time in PrefStore, under two keys built from its
// number. Reading drops stored values that fail their range checks, and recording reads first so
// that it writes just what improves. Callers pass zero-based indices; the keys count from one.
std::string LevelRecords::starsKey(int levelIndex) {
  return "curbside.stars." + std::to_string(levelIndex + 1);
}

std::string LevelRecords::bestTimeKey(int levelIndex) {
  return "curbside.best_time." + std::to_string(levelIndex + 1);
}

LevelRecord LevelRecords::read(int levelIndex) {
  LevelRecord record;
  const std::string stars = starsKey(levelIndex);
  const int storedStars = PrefStore::getInt(stars, 0);
  if (storedStars >= 1 && storedStars <= kMostStars) {
    record.stars = storedStars;
  } else if (storedStars != 0) {
    Log::warning("Level records: \"" + stars + "\" holds " + std::to_string(storedStars) +
                 ", not 1 to 3 stars; the level shows no rating");
  }
  const std::string best = bestTimeKey(levelIndex);
  if (PrefStore::hasKey(best)) {
    const float seconds = PrefStore::getFloat(best, 0.0f);
    if (std::isfinite(seconds) && seconds >= 0)
      record.bestSeconds = seconds;
    else
      Log::warning("Level records: \"" + best + "\" holds " + std::to_string(seconds) +
                   ", not a time in seconds; the level shows no best time");
  }
  return record;
}

void LevelRecords::recordCompletion(int levelIndex, int stars, float seconds) {
  // read has already dropped bad values, so a stored rating of 7 counts as 0 here and this
  // completion replaces it.
  const LevelRecord old = read(levelIndex);
  // At least 1, because completed() tests for more than 0 stars: 0 becomes 1, and 5 becomes 3.
  const int rated = std::clamp(stars, 1, kMostStars);
  if (rated > old.stars) PrefStore::setInt(starsKey(levelIndex), rated);
  if (std::isfinite(seconds) && seconds >= 0 && (!old.bestSeconds || seconds < *old.bestSeconds))
    PrefStore::setFloat(bestTimeKey(levelIndex), seconds);
}

}  // namespace curbside
