// Registers the services' component types, so scene files can place them.
#include "game/services/services_types.h"

#include "engine/scene/type_registry.h"
#include "game/services/analytics.h"

namespace curbside {

void registerServicesTypes() {
  TypeRegistry& registry = TypeRegistry::instance();
  registry.add<AnalyticsInit>("AnalyticsInit");
  registry.add<LevelLoggingBehaviour>("LevelLoggingBehaviour");
}

}  // namespace curbside
