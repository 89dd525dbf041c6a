// Registers the progress store's component types, so scene files can place them.
#include "game/progress/progress_types.h"

#include "engine/scene/statics_registry.h"
#include "engine/scene/type_registry.h"
#include "game/progress/cash_balance.h"
#include "game/progress/level_in_play.h"
#include "game/progress/player_preferences.h"

namespace curbside {

// Registers the two progress components under the names scene files use, exposes the cash balance
// as a named static, and resets the values held in memory.
void registerProgressTypes() {
  TypeRegistry::instance().add<playerPreferenceManagerScript>("playerPreferenceManagerScript");
  TypeRegistry::instance().add<Solaris>("Solaris");
  // The balance is read when the function runs, so the result is current rather than fixed at
  // registration.
  StaticsRegistry::add("Solaris.PLAYER_CASH", [] {
    return nlohmann::json(static_cast<std::int32_t>(Solaris::PLAYER_CASH));
  });
}

void resetProgressStatics() {
  LevelInPlay::index = 0;
  Solaris::PLAYER_CASH = CashBalance{};
  playerPreferenceManagerScript::instance = nullptr;
}

}  // namespace curbside
