// The Application facade reaches the running engine and records what a headless run cannot do.
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"

namespace curbside {
namespace {

// Checks that the static Application calls act on the engine running at the time of the call. Here
// inner is made while the outer engine still lives, and the second quit must land on inner. The
// outer engine's flag was already set by the first quit, so only inner's own flag can prove that.
TEST(Application, QuitReachesTheRunningEngine) {
  Engine engine;
  EXPECT_FALSE(engine.quitRequested());
  Application::quit();
  EXPECT_TRUE(engine.quitRequested());
  {
    Engine inner;
    Application::quit();
    EXPECT_TRUE(inner.quitRequested());
  }
  Engine fresh;
  EXPECT_FALSE(fresh.quitRequested()) << "a quit belongs to the engine that was running";
}

TEST(Application, VibrationIsCountedAndHandedToTheFrontEnd) {
  Engine engine;
  installApplication(engine);
  int rumbles = 0;
  // No handler is set yet, so this call raises the count but reaches nobody: three calls end up
  // counted and two felt.
  Application::vibrate();
  Application::setVibrationHandler([&rumbles] { ++rumbles; });
  Application::vibrate();
  Application::vibrate();
  EXPECT_EQ(Application::vibrationCount(), 3);
  EXPECT_EQ(rumbles, 2);
  Application::setVibrationHandler([] { throw std::runtime_error("pad unplugged"); });
  // A handler's exception must stay inside vibrate, and the call still counts, taking the total
  // from 3 to 4.
  EXPECT_NO_THROW(Application::vibrate());
  EXPECT_EQ(Application::vibrationCount(), 4);

  Engine other;
  EXPECT_THROW(Application::vibrate(), EngineError) << "no service installed in this engine";
}

TEST(Application, AVibrationCarriesItsStrengthToTheHandler) {
  Engine engine;
  ApplicationService& app = installApplication(engine);
  std::vector<float> felt;
  // The handler takes no argument, so it reads the strength from the service while the call is
  // under way.
  Application::setVibrationHandler([&] { felt.push_back(app.vibrationStrength()); });
  Application::vibrate(0.3f);
  Application::vibrate();
  Application::vibrate(7);
  Application::vibrate(-1);
  // Strength is clamped to 0..1: 7 arrives as 1 and -1 as 0, while 0.3 passes unchanged.
  EXPECT_EQ(felt, (std::vector<float>{0.3f, ApplicationService::kDefaultVibration, 1.0f, 0.0f}));
}

TEST(Application, IdentifierHeadlessAndDataPathComeFromTheEngine) {
  Engine bare(EngineOptions{{}, {}, true});
  // These three checks run before installApplication, so the values must be readable with no
  // service installed.
  EXPECT_EQ(Application::identifier(), "com.curbside.game");
  EXPECT_TRUE(Application::isHeadless());
  EXPECT_TRUE(Application::persistentDataPath().empty());
  installApplication(bare);
  Application::setIdentifier("com.example.parking");
  EXPECT_EQ(Application::identifier(), "com.example.parking");
  EXPECT_TRUE(Application::openUrl("https://example.com/store?id=com.example.parking"));
  // Capture starts after the accepted address, so the single warning belongs to the refused one.
  LogCapture log;
  EXPECT_FALSE(Application::openUrl("file:///etc/passwd"));
  EXPECT_EQ(log.count(LogLevel::warning), 1);
  EXPECT_EQ(Application::service().urls().mode(), UrlOpener::Mode::record);
  EXPECT_EQ(Application::service().urls().recorded(),
            std::vector<std::string>{"https://example.com/store?id=com.example.parking"});
}

}  // namespace
}  // namespace curbside
