// Registration of the gameplay components for scene files.
#include "game/gameplay/gameplay_types.h"

#include "engine/scene/type_registry.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_timer.h"

namespace curbside {

void registerGameplayTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<GameManager>("GameManager");
  r.add<TimeManager>("TimeManager");
  r.add<Solaris>("Solaris");
  r.add<myscore>("myscore");
}

}  // namespace curbside
