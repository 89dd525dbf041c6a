// The garage and the level selection over the real content: the vehicle models, browsing and
// buying vehicles, opening levels, and the way from the main menu into a level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/prefab.h"
#include "game/vehicle/vehicle_data.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// The garage's and the gameplay scene's vehicle slot order.
constexpr const char* kVehicles[] = {"hatchback", "pickup", "van", "suv", "coupe", "sports"};

class MenuScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    dataDir_ = fs::temp_directory_path() /
               ("curbside-menus-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir_);
  }
  void TearDown() override {
    engine_.reset();
    fs::remove_all(dataDir_);
  }
  Engine& launch() {
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir_, true});
    installGameLayers(*engine_, true);
    return *engine_;
  }

  fs::path dataDir_;
  std::unique_ptr<Engine> engine_;
};

// Each model stands on its origin with its wheels where the vehicle's tuning puts them, so the
// driving controller can pose them by path; the models carry no physics of their own.
TEST_F(MenuScenes, VehicleModelsPutTheirWheelsWhereTheTuningSays) {
  Engine& engine = launch();
  for (const char* name : kVehicles) {
    SCOPED_TRACE(name);
    std::string error;
    auto data = VehicleData::load(fs::path(CURBSIDE_CONTENT_DIR) / "vehicles" /
                                      (std::string(name) + ".json"),
                                  error);
    ASSERT_TRUE(data) << error;
    Prefab* model = engine.assets().find<Prefab>(std::string("VehicleModel_") + name, &error);
    ASSERT_TRUE(model) << error;
    GameObject& root = model->root();
    EXPECT_FALSE(root.getComponentInChildren<Rigidbody>(true));
    EXPECT_FALSE(root.getComponentInChildren<Collider>(true));
    struct Wheel {
      const char* path;
      float side, end;
    };
    for (Wheel w : {Wheel{"WheelFL", -1, 1}, Wheel{"WheelFR", 1, 1}, Wheel{"WheelRL", -1, -1},
                    Wheel{"WheelRR", 1, -1}}) {
      Transform* wheel = root.transform().find(w.path);
      ASSERT_TRUE(wheel) << w.path;
      const float diameter = 2 * data->wheelRadius;
      EXPECT_NEAR(wheel->localPosition.x, w.side * data->trackWidth / 2, 1e-3) << w.path;
      EXPECT_NEAR(wheel->localPosition.y, data->wheelRadius, 1e-3) << w.path;
      EXPECT_NEAR(wheel->localPosition.z, w.end * data->wheelbase / 2, 1e-3) << w.path;
      EXPECT_NEAR(wheel->localScale.y, diameter, 1e-3) << w.path;
      auto* renderer = wheel->gameObject().getComponent<MeshRenderer>();
      ASSERT_TRUE(renderer) << w.path;
      EXPECT_EQ(renderer->mesh->name, "Wheel") << w.path;
    }
    // Every part has a mesh and a material: a missing one would only show as a hole.
    for (MeshRenderer* part : root.getComponentsInChildren<MeshRenderer>(true)) {
      EXPECT_TRUE(part->mesh) << part->gameObject().name;
      EXPECT_TRUE(part->sharedMaterial) << part->gameObject().name;
    }
  }
}

}  // namespace
}  // namespace curbside
