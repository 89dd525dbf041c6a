// Registers the services' component types, so scene files can place them.
#include "game/services/services_types.h"

#include "engine/scene/type_registry.h"
#include "game/services/analytics.h"
#include "game/services/blinking_images.h"
#include "game/services/escape_key.h"
#include "game/services/promo_feed.h"
#include "game/services/scene_utilities.h"

namespace curbside {

// Ties each component class to the name scene files use for it, and puts the promotion feed's
// process-wide state back to its initial values.
void registerServicesTypes() {
  TypeRegistry& registry = TypeRegistry::instance();
  registry.add<AnalyticsInit>("AnalyticsInit");
  registry.add<LevelLoggingBehaviour>("LevelLoggingBehaviour");
  registry.add<OnDisableEnableScript>("OnDisableEnableScript");
  registry.add<Enable_DisableObjectsInThisLevel>("Enable_DisableObjectsInThisLevel");
  registry.add<UI_AnimationScript>("UI_AnimationScript");
  registry.add<EscapeKey>("EscapeKey");
  registry.add<ItemGame>("ItemGame");
  registry.add<InGamePromotion>("InGamePromotion");
  registry.add<ItemPromotionGame>("ItemPromotionGame");
  registry.add<myscript>("myscript");
}

void resetServicesStatics() {
  // Only the static handle is cleared; the object it named is not destroyed.
  InGamePromotion::instance = nullptr;
  // onApplicationQuit sets this flag and Instance() returns none while it is set, so another run
  // in the same process needs it cleared.
  InGamePromotion::applicationIsQuitting = false;
}

}  // namespace curbside
