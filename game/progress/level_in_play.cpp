// The level being played: the index for the attempt and the stored selection.
#include "game/progress/level_in_play.h"

#include "engine/store/pref_store.h"

namespace curbside {

void LevelInPlay::choose(std::int32_t levelIndex) {
  index = levelIndex;
  // Without a running engine (a unit test of the index alone) there is no store to write.
  if (PrefStore::active()) PrefStore::setInt(kSelectedLevelKey, levelIndex);
}

}  // namespace curbside
