// The Application facade over the running engine and its ApplicationService.
#include "engine/platform/application.h"

#include <cmath>

#include "engine/core/log.h"

namespace curbside {

// Static calls from game code are forwarded to one ApplicationService held by the running engine,
// which installApplication must have added first. Calls that record or change something go through
// service(), which throws when none is installed, while identifier, quit, isHeadless and
// persistentDataPath manage without it. The headless flag is read once, here, and fixes whether
// opened addresses are recorded or launched.
ApplicationService::ApplicationService(bool headless)
    : urls_(headless ? UrlOpener::Mode::record : UrlOpener::Mode::launch) {}

void ApplicationService::vibrate(float strength) {
  // Count and strength are stored before the handler runs, because the handler may read them back:
  // the front end's asks for vibrationStrength(). A strength of 1.7 is stored as 1, and -0.2 as 0.
  ++vibrationCount_;
  vibrationStrength_ = strength >= 0 ? std::fmin(strength, 1.0f) : 0.0f;  // NaN reads as 0
  if (!vibrationHandler) return;
  // A broken rumble driver must not cost the game the hook that asked for it.
  try {
    vibrationHandler();
  } catch (const std::exception& e) {
    Log::error(std::string("vibration handler failed: ") + e.what());
  }
}

ApplicationService& installApplication(Engine& engine) {
  return engine.addSystem(std::make_unique<ApplicationService>(engine.options().headless));
}

ApplicationService& Application::service() {
  ApplicationService* service = Engine::current().findSystem<ApplicationService>();
  if (!service) throw EngineError("the application service is not installed (installApplication)");
  return *service;
}

std::string Application::identifier() {
  ApplicationService* service =
      Engine::exists() ? Engine::current().findSystem<ApplicationService>() : nullptr;
  // The default stands in only for a missing engine or service; an identifier set to an empty
  // string comes back empty.
  return service ? service->identifier : std::string(ApplicationService::kDefaultIdentifier);
}

void Application::setIdentifier(std::string identifier) {
  service().identifier = std::move(identifier);
}

void Application::quit() {
  if (Engine::exists()) Engine::current().requestQuit();
}

void Application::vibrate() {
  service().vibrate();
}

void Application::vibrate(float strength) {
  service().vibrate(strength);
}

int Application::vibrationCount() {
  return service().vibrationCount();
}

void Application::setVibrationHandler(std::function<void()> handler) {
  service().vibrationHandler = std::move(handler);
}

bool Application::openUrl(std::string_view url) {
  return service().urls().open(url);
}

bool Application::isHeadless() {
  return !Engine::exists() || Engine::current().options().headless;
}

std::filesystem::path Application::persistentDataPath() {
  return Engine::exists() ? Engine::current().options().dataDir : std::filesystem::path();
}

}  // namespace curbside
