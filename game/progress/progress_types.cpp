// Registers the progress store's component types, so scene files can place them.
#include "game/progress/progress_types.h"

#include "engine/scene/type_registry.h"
#include "game/progress/player_preferences.h"

namespace curbside {

void registerProgressTypes() {
  TypeRegistry::instance().add<playerPreferenceManagerScript>("playerPreferenceManagerScript");
}

}  // namespace curbside
