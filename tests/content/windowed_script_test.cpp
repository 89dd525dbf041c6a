// A script played in a real window on a private X server takes its keys as a headless run does:
// held keys drive the car in level 1, and Esc opens and closes the pause panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/scene/engine.h"
#include "game/gameplay/level_setup.h"
#include "game/register_game_types.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

struct WindowedRun {
  std::string error;          // the window's or the script's, empty when it ran to its end
  Vector3 start, end;         // the car as the keys went down and when the script ended
  bool pausedOnEsc = false;   // the pause panel up after the first Esc
  bool resumedOnEsc = false;  // and down again after the second
};

// Plays level 1 in a window: close the objective, hold Up and Left, then press Esc twice.
WindowedRun playWindowed(const fs::path& data) {
  WindowedRun run;
  Engine engine(EngineOptions{CURBSIDE_CONTENT_DIR, data, true});
  installGameLayers(engine, true);
  if (!startAtLevel(engine, 1)) {
    run.error = "level 1 did not start";
    return run;
  }
  std::string error;
  auto script = ScriptRunner::parse(R"({"until_active": "Canvas/Objective/Box/Close", "timeout": 20}
{"wait": 0.5}
{"tap": "Canvas/Objective/Box/Close"}
{"frames": 5}
{"keys": ["UpArrow", "LeftArrow"], "hold": 1.5}
{"frames": 5}
{"key": "Escape"}
{"frames": 3}
{"key": "Escape"}
{"frames": 3})",
                                    error);
  if (!script) {
    run.error = error;
    return run;
  }
  const ScriptDriver driver = scriptDriverFor(engine);
  auto carAt = [] {
    VehicleController* car = VehicleKit::findVehicleController();
    return car ? car->transform().position() : Vector3{};
  };
  auto pauseShown = [&] {
    GameObject* panel = engine.world().find("Canvas/PausePanel");
    return panel && panel->activeInHierarchy();
  };
  DesktopOptions window;
  window.width = 640;
  window.height = 360;
  window.maxFramesPerSecond = 0;
  window.vsync = false;
  window.multisamples = 0;
  DesktopResult result = runDesktop(engine, window, [&] {
    const std::size_t before = script->commandIndex();
    const ScriptRunner::Status status = script->beforeFrame(engine, driver);
    const std::size_t now = script->commandIndex();
    if (now != before) {
      if (now == 4) run.start = carAt();
      if (now == 5) run.end = carAt();
      // The frame after each Esc has shown its effect by the time the next command starts.
      if (now == 8) run.pausedOnEsc = pauseShown();
      if (now == 9) run.resumedOnEsc = !pauseShown();
    }
    if (status == ScriptRunner::Status::failed) run.error = script->failure();
    return status == ScriptRunner::Status::running;
  });
  if (!result.ok) run.error = result.error;
  return run;
}

TEST(WindowedScript, KeysDriveTheCarAndEscPausesAsHeadless) {
  CURBSIDE_REQUIRE_DISPLAY();
  registerAllTypes();
  resetGameStatics();
  DrivingInputs::setAutomation(std::nullopt);
  const fs::path data =
      fs::temp_directory_path() / ("curbside-windowed-script-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const WindowedRun run = playWindowed(data);
  fs::remove_all(data);
  resetGameStatics();
  ASSERT_EQ(run.error, "");
  const Vector3 moved = run.end - run.start;
  EXPECT_GT(Vector3(moved.x, 0, moved.z).magnitude(), 1.0f)
      << "Up held for 1.5 s in the window moved the car " << moved.magnitude() << " m";
  EXPECT_TRUE(run.pausedOnEsc) << "Esc in the window opens the pause panel";
  EXPECT_TRUE(run.resumedOnEsc) << "and a second Esc closes it";
}

}  // namespace
}  // namespace curbside
