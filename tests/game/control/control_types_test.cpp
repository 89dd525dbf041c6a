// Every control and camera component can be placed and wired from a scene file by its names,
// and the process-wide values show in state dumps.
#include "game/control/control_types.h"

#include "control_fixture.h"
#include "engine/core/log.h"
#include "engine/scene/scene_service.h"
#include "engine/scene/statics_registry.h"
#include "game/control/camera_rigs.h"
#include "game/control/control_schemes.h"
#include "game/control/orbit_camera.h"
#include "game/control/vehicle_switch.h"
#include "game/vehicle/chase_camera.h"

namespace curbside::testing {
namespace {

// Loads a scene from JSON text and checks that component types, plain fields and references
// resolve by their written names, then checks that static values appear in a registry snapshot. In
// the text, a path such as "Slots/A" names an object, and "OrbitCam:OrbitCamera" names a component
// on one. Only a sample of the fields is compared afterwards; the rest are covered by the load
// succeeding.
TEST(ControlTypes, SceneFilesWireEveryComponentByItsFieldNames) {
  ControlFixture f;
  LogCapture log;
  // This has to be an ASSERT, because the lines below dereference what they find by name. On
  // failure the first captured log line is printed as the reason.
  ASSERT_TRUE(f.engine.scenes().loadFromText(R"({"objects": [
    {"name": "ChaseRig", "components": [{"type": "ChaseCamera"}]},
    {"name": "Slots", "children": [
       {"name": "A", "active": false, "components": [{"type": "Rigidbody"}]},
       {"name": "B", "active": false},
       {"name": "C", "active": false}, {"name": "D", "active": false},
       {"name": "E", "active": false}, {"name": "F", "active": false}]},
    {"name": "Switch", "components": [{"type": "TruckSwitchManager", "cam": "ChaseRig:ChaseCamera",
       "p1": "Slots/A", "p2": "Slots/B", "p3": "Slots/C", "p4": "Slots/D", "p5": "Slots/E",
       "p6": "Slots/F"}]},
    {"name": "OrbitCam", "components": [{"type": "OrbitCamera", "distance": 10,
       "distanceMin": 4, "distanceMax": 12, "yMaxLimit": 60, "collision": true,
       "autoRotateOn": true}]},
    {"name": "Ui", "components": [
       {"type": "UIHandler", "orbitcm": "OrbitCam:OrbitCamera", "chasecam": "ChaseRig", "b": 2},
       {"type": "myhndler", "settingpenal": "Ui"}, {"type": "brke", "playerr": "Slots/A:Rigidbody"},
       {"type": "InputManager"}, {"type": "resetplayer", "camraa": "OrbitCam"}]},
    {"name": "Pivot", "components": [{"type": "CameraController", "_lerpRate": 0.25},
       {"type": "rotatetion", "rotatespeedModifier": 0.2}, {"type": "camposeobject"}]}]})",
                                             "Controls"))
      << (log.lines().empty() ? "" : log.lines().front().text);
  World& w = f.engine.world();
  auto* handler = w.find("Ui")->getComponent<UIHandler>();
  EXPECT_EQ(handler->b, 2);
  // Comparing addresses proves that the reference leads to the very component in the scene, not to
  // an equal one.
  EXPECT_EQ(handler->orbitcm.get(), w.find("OrbitCam")->getComponent<OrbitCamera>());
  EXPECT_EQ(w.find("Switch")->getComponent<TruckSwitchManager>()->cam.get(),
            w.find("ChaseRig")->getComponent<ChaseCamera>());
  // 60 comes from the scene text; the orbit camera tests see a pitch bound of 80 when nothing sets
  // it.
  EXPECT_FLOAT_EQ(w.find("OrbitCam")->getComponent<OrbitCamera>()->yMaxLimit, 60);
  EXPECT_FLOAT_EQ(w.find("Pivot")->getComponent<CameraController>()->_lerpRate, 0.25f);
}

TEST(ControlTypes, StateDumpsShowTheProcessWideValues) {
  ControlFixture f;
  TruckSwitchManager::SELECTED_TRUCK = 2;
  resetplayer::myposition = {1, 2, 3};
  nlohmann::json dump = StaticsRegistry::snapshot();
  // The snapshot is already taken, so the selection can go back to 0 before the checks without
  // affecting them.
  TruckSwitchManager::SELECTED_TRUCK = 0;
  EXPECT_EQ(dump["TruckSwitchManager.SELECTED_TRUCK"], 2);
  // A vector is dumped as a plain array in x, y, z order.
  EXPECT_EQ(dump["resetplayer.myposition"], nlohmann::json::array({1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(dump.contains("resetplayer.myrotation"));
  // The event has no single value to show, so its entry is an object with a "subscribers" key.
  EXPECT_TRUE(dump["InputManager.MouseMoved"].contains("subscribers"));
}

}  // namespace
}  // namespace curbside::testing
