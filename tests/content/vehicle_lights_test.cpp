// The rear lights of the car being driven, in a real level: the brake lights take their glowing
// material under the brake pedal, the reversing lights come on once it drives backwards, and
// both go dark when the pedals are let go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "engine/scene/engine.h"
#include "game/gameplay/level_setup.h"
#include "game/register_game_types.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"
#include "game/vehicle/vehicle_lights.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

TEST(VehicleLights, BrakeAndReversingLightsFollowThePedals) {
  registerAllTypes();
  resetGameStatics();
  const fs::path data =
      fs::temp_directory_path() / ("curbside-vehicle-lights-" + std::to_string(::getpid()));
  fs::remove_all(data);
  {
    Engine engine(EngineOptions{CURBSIDE_CONTENT_DIR, data, true});
    installGameLayers(engine, true);
    ASSERT_TRUE(startAtLevel(engine, 1));
    auto run = [&](int frames) {
      for (int i = 0; i < frames; ++i) engine.frame(1.0 / 60);
    };
    run(30);
    // The car is handed to the driver once the objective is closed.
    for (objectivecontroler* panel : engine.world().findObjectsOfType<objectivecontroler>())
      panel->hideObjective();
    run(5);
    VehicleController* car = VehicleKit::findVehicleController();
    ASSERT_TRUE(car);
    VehicleLights* lights = car->getComponent<VehicleLights>();
    ASSERT_TRUE(lights);
    ASSERT_EQ(lights->brakeLights.size(), 2u);
    ASSERT_EQ(lights->reverseLights.size(), 2u);
    auto brakeLit = [&] {
      return lights->brakeLights[0]->sharedMaterial.get() == lights->brakeOn.get();
    };
    auto reverseLit = [&] { return lights->reverseLights[0]->activeSelf(); };
    EXPECT_FALSE(brakeLit());
    EXPECT_FALSE(reverseLit());

    DrivingInput brake;
    brake.brake = 1;
    DrivingInputs::setAutomation(brake);
    run(2);
    EXPECT_TRUE(brakeLit());
    // Held at a standstill, the brake backs the car up after a pause.
    for (int i = 0; i < 60 * 5 && !car->isReversing(); ++i) run(1);
    ASSERT_TRUE(car->isReversing());
    run(1);
    EXPECT_TRUE(reverseLit());
    EXPECT_FALSE(brakeLit()) << "backing up is not braking";

    DrivingInputs::setAutomation(DrivingInput{});
    for (int i = 0; i < 60 * 5 && car->isReversing(); ++i) run(1);
    run(1);
    EXPECT_FALSE(reverseLit());
    EXPECT_FALSE(brakeLit());
  }
  DrivingInputs::setAutomation(std::nullopt);
  fs::remove_all(data);
}

}  // namespace
}  // namespace curbside
