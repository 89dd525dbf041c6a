// The bay seen as a player sees it: the autopilot drives levels 2 and 3 (a bay at the end of a
// turn, a timed spot beside a road) in a 1280 x 720 window, and the bay's colour covers most of
// the bay's projected area on the way in and at the goal.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_table.h"
#include "game/register_game_types.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"
#include "tests/engine/render_gl/gl_window.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kApproachMetres = 18, kGoalMetres = 2.5f;
constexpr int kLeastPixels = 400;  // a bay smaller than this on screen is not yet in view
// Paint that fights the road loses a tenth or more of its pixels even from afar.
constexpr double kLeastShare = 0.95;

// The bay's paint (#f2b705) under any light and fog the course has: a strong yellow.
bool bayColoured(const Color& c) {
  return c.r > 0.3f && c.g > 0.2f && c.r >= c.g && c.g > c.b * 1.6f && c.r - c.b > 0.2f;
}

struct Coverage {
  int inside = 0, coloured = 0;
  double share() const { return inside ? static_cast<double>(coloured) / inside : 0; }
};

// The pixels inside the bay's top face as the main camera projects it, and how many of them
// show the bay's colour.
Coverage bayCoverage(const RgbaImage& image, const Camera& camera, const Transform& bay) {
  const gl::CameraView view = gl::cameraView(camera, static_cast<float>(kWidth) / kHeight);
  const Rect screen(0, 0, kWidth, kHeight);
  Vector2 corner[4];
  const Vector3 local[4] = {
      {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    auto p = gl::worldToScreen(view, bay.transformPoint(local[i]), screen);
    if (!p) return {};
    corner[i] = *p;
  }
  // Inside a convex quad: on the same side of all four edges. A margin of a pixel or two keeps
  // the bay's anti-aliased rim out of the count.
  auto inside = [&](float x, float y) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
      const Vector2 a = corner[i], b = corner[(i + 1) % 4];
      const float ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
      const float d = (ex * (y - a.y) - ey * (x - a.x)) / std::max(len, 1e-3f);
      if (std::fabs(d) < 2) return false;
      const int s = d > 0 ? 1 : -1;
      if (sign && s != sign) return false;
      sign = s;
    }
    return true;
  };
  Coverage c;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Screen points count up from the bottom; the image's rows go down from the top.
      if (!inside(x + 0.5f, kHeight - 1 - y + 0.5f)) continue;
      ++c.inside;
      if (bayColoured(image.pixel(x, y))) ++c.coloured;
    }
  return c;
}

struct Case {
  int level;
  const char* bay;  // the object whose box is the painted bay
};

class BayView : public ::testing::TestWithParam<Case> {};

TEST_P(BayView, TheBayShowsOnTheApproachAndAtTheGoal) {
  CURBSIDE_REQUIRE_DISPLAY();
  const Case c = GetParam();
  registerAllTypes();
  resetGameStatics();
  DrivingInputs::setAutomation(std::nullopt);
  const fs::path data =
      fs::temp_directory_path() /
      ("curbside-bay-view-" + std::to_string(::getpid()) + "-" + std::to_string(c.level));
  fs::remove_all(data);
  {
    testing::GlWindow window(kWidth, kHeight);
    ASSERT_TRUE(window.ok()) << window.error();
    SDL_GL_SetSwapInterval(0);
    std::string error;
    auto renderer = GlRenderer::create(error);
    ASSERT_TRUE(renderer) << error;
    Engine engine(EngineOptions{CURBSIDE_CONTENT_DIR, data, true});
    installGameLayers(engine, true);
    engine.findSystem<UiSystem>()->setTextMeasure(renderer->textMeasure());
    ASSERT_TRUE(startAtLevel(engine, c.level));
    std::string why;
    LevelTable* table = engine.assets().find<LevelTable>("courses", &why);
    ASSERT_TRUE(table) << why;
    const LevelCourse* course = table->course(c.level - 1);
    ASSERT_TRUE(course);
    auto runner = ScriptRunner::parse(
        R"({"autopilot": true, "timeout": )" + std::to_string(course->timeLimit + 10) + "}", error);
    ASSERT_TRUE(runner) << error;
    const ScriptDriver driver = scriptDriverFor(engine);

    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);  // the course is built on its first frames
    GameObject* bay = engine.world().find(c.bay);
    ASSERT_TRUE(bay) << c.bay;
    const Vector3 goal = course->goalPose.position();
    // The measured frames leave the player's car out: what is under test is the paint against
    // the road, not the car standing on it.
    auto look = [&](const char* moment) {
      GameObject* car = VehicleKit::findVehicleController()
                            ? &VehicleKit::findVehicleController()->gameObject()
                            : nullptr;
      if (car) car->setActive(false);
      renderer->render(engine, kWidth, kHeight);
      RgbaImage image = renderer->readPixels();
      window.swap();
      if (car) car->setActive(true);
      const Camera* camera = nullptr;
      for (Camera* k : engine.world().findObjectsOfType<Camera>())
        if (k->compareTag(Camera::kMainCameraTag) && k->isActiveAndEnabled()) camera = k;
      if (!camera) return Coverage{};
      const Coverage coverage = bayCoverage(image, *camera, bay->transform());
      std::string saveError;
      savePng(image,
              fs::path(CURBSIDE_SCREENSHOT_DIR) /
                  ("bay_level" + std::to_string(c.level) + "_" + moment + ".png"),
              saveError);
      return coverage;
    };
    fs::create_directories(CURBSIDE_SCREENSHOT_DIR);
    Coverage approach, atGoal;
    ScriptRunner::Status status = ScriptRunner::Status::running;
    for (int frame = 0; frame < 60 * (course->timeLimit + 20); ++frame) {
      status = runner->beforeFrame(engine, driver);
      if (status != ScriptRunner::Status::running) break;
      engine.frame(1.0 / 60);
      VehicleController* car = VehicleKit::findVehicleController();
      if (!car) continue;
      const float away = (car->transform().position() - goal).magnitude();
      if (approach.inside < kLeastPixels && away < kApproachMetres && frame % 5 == 0)
        approach = look("approach");
      if (away < kGoalMetres) {
        atGoal = look("goal");
        break;
      }
    }
    EXPECT_GE(approach.inside, kLeastPixels) << "the bay never came into view on the approach";
    EXPECT_GT(approach.share(), kLeastShare) << approach.coloured << " of " << approach.inside;
    EXPECT_GE(atGoal.inside, kLeastPixels) << "the car never reached the bay";
    EXPECT_GT(atGoal.share(), kLeastShare) << atGoal.coloured << " of " << atGoal.inside;
    engine.findSystem<UiSystem>()->setTextMeasure({});
    renderer.reset();
  }
  DrivingInputs::setAutomation(std::nullopt);
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Levels, BayView, ::testing::Values(Case{2, "Bay"}, Case{3, "Spot Bay"}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace curbside
