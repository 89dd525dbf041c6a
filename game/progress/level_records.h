// How each level went: its best star rating and best time, stored when a level is completed.
#pragma once

#include <optional>
#include <string>

namespace curbside {

struct LevelRecord {
  int stars = 0;                     // 1..3 once completed; 0 before
  std::optional<float> bestSeconds;  // the quickest completion, in seconds

  bool completed() const { return stars > 0; }
};

// Keys are named by the level's number as the player sees it: "curbside.stars.13" and
// "curbside.best_time.13" hold level 13 (index 12).
class LevelRecords {
 public:
  static constexpr int kMostStars = 3;

  static std::string starsKey(int levelIndex);
  static std::string bestTimeKey(int levelIndex);

  // A stored value out of range is logged with its key and read as no record.
  static LevelRecord read(int levelIndex);
  // Keeps the better of the stored and the new: more stars, less time. Written like the unlock
  // key, to disk at the store's next save.
  static void recordCompletion(int levelIndex, int stars, float seconds);
};

}  // namespace curbside
