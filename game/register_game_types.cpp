// One place that lists each game subsystem's type registration.
#include "game/register_game_types.h"

#include "game/audio/audio_types.h"
#include "game/control/control_types.h"
#include "game/gameplay/gameplay_types.h"
#include "game/loading/scene_flow.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/garage.h"
#include "game/menus/item_shop.h"
#include "game/menus/level_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/reward_cards.h"
#include "game/menus/skins_and_paint.h"
#include "game/progress/progress_types.h"
#include "game/services/house_ads.h"
#include "game/services/services_types.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {

// Runs the registration of each subsystem in one list and resets their process-wide values in a
// second. A new subsystem needs a line in the first, and also one in the second if it keeps static
// state.
void registerGameTypes() {
  registerProgressTypes();
  registerServicesTypes();
  registerAdTypes();
  registerSceneFlowTypes();
  registerMainMenuTypes();
  registerLevelSelectionTypes();
  registerGarageTypes();
  registerSkinTypes();
  registerRewardCardTypes();
  registerDailyRewardTypes();
  registerItemShopTypes();
  registerGameAudioTypes();
  registerGameplayTypes();
  registerVehicleTypes();
  registerControlTypes();
}

// Shorter than the registration list, because only some subsystems have a reset of their own:
// skins do, for instance, while the garage and item shop have no line here.
void resetGameStatics() {
  resetProgressStatics();
  resetAudioStatics();
  resetServicesStatics();
  resetVehicleStatics();
  resetControlStatics();
  resetGameplayStatics();
  resetSkinStatics();
}

}  // namespace curbside
