// One place that lists each game subsystem's type registration.
#include "game/register_game_types.h"

#include "game/progress/progress_types.h"

namespace curbside {

void registerGameTypes() {
  registerProgressTypes();
}

}  // namespace curbside
