// Installing and reaching the engine's fetch service.
#include "engine/net/fetch_service.h"

namespace curbside {

WebFetch& FetchService::current() {
  auto* service = Engine::current().findSystem<FetchService>();
  if (!service) throw EngineError("no fetch service is installed in the running engine");
  return service->fetch();
}

// A service already in the engine is returned as it is, and the limits passed with this call are
// then ignored.
FetchService& installFetch(Engine& engine, FetchLimits limits) {
  if (auto* existing = engine.findSystem<FetchService>()) return *existing;
  return engine.addSystem(std::make_unique<FetchService>(limits));
}

}  // namespace curbside
