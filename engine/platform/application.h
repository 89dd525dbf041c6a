// Application: what the game asks of the program around it: its identifier, quitting, device
// vibration, opening web addresses, whether it runs headless and where saves live.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/url_opener.h"
#include "engine/scene/engine.h"

namespace curbside {

// The per-engine state behind the Application facade, installed by installApplication.
class ApplicationService : public EngineSystem {
 public:
  static constexpr std::string_view kDefaultIdentifier = "com.curbside.game";
  static constexpr float kDefaultVibration = 0.75f;

  explicit ApplicationService(bool headless);

  std::string identifier{kDefaultIdentifier};
  // Called on every vibration request; the front end hooks it to drive gamepad rumble.
  std::function<void()> vibrationHandler;

  // `strength` 0..1: how hard a pad rumbles; a phone's buzz has one strength.
  void vibrate(float strength = kDefaultVibration);
  int vibrationCount() const { return vibrationCount_; }
  // The strength of the request being handled, or of the last one.
  float vibrationStrength() const { return vibrationStrength_; }
  // Records addresses in headless runs, starts the browser otherwise.
  UrlOpener& urls() { return urls_; }

 private:
  int vibrationCount_ = 0;
  float vibrationStrength_ = kDefaultVibration;
  UrlOpener urls_;
};

ApplicationService& installApplication(Engine& engine);

// Static face for game code; it reaches the running engine. Calls that record something need
// installApplication and throw an engine error without it.
class Application {
 public:
  // The package identifier, or the default one when no service is installed.
  static std::string identifier();
  static void setIdentifier(std::string identifier);
  // Asks the running engine to stop after the current frame.
  static void quit();
  // One vibration request: counted, and handed to the front end's handler if it set one.
  static void vibrate();
  // The same, for a pad that can rumble softer or harder (0..1).
  static void vibrate(float strength);
  static int vibrationCount();
  static void setVibrationHandler(std::function<void()> handler);
  // Opens an http or https address in the system browser (recorded in headless runs).
  static bool openUrl(std::string_view url);
  // True without a window; also when no engine runs.
  static bool isHeadless();
  // Where saved data lives; empty when the engine keeps its store in memory.
  static std::filesystem::path persistentDataPath();

  static ApplicationService& service();
};

}  // namespace curbside
