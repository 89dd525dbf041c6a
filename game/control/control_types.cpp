// Registration of the vehicle-control and camera components for scene files and state dumps.
#include "game/control/control_types.h"

#include <nlohmann/json.hpp>

#include "engine/scene/statics_registry.h"
#include "engine/scene/type_registry.h"
#include "game/control/camera_rigs.h"
#include "game/control/control_schemes.h"
#include "game/control/driving_settings_panel.h"
#include "game/control/input_manager.h"
#include "game/control/orbit_camera.h"
#include "game/control/vehicle_switch.h"
#include "game/progress/player_preferences.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {

// Fills two registries: the type registry gets the control and camera components by name, and the
// statics registry gets a reader for each process-wide value. A reader fetches its value when it
// is called, so a dump shows the state at that moment and not at registration. The vehicle types
// go in first because the control components build on them.
void registerControlTypes() {
  registerVehicleTypes();
  TypeRegistry& r = TypeRegistry::instance();
  r.add<TruckSwitchManager>("TruckSwitchManager");
  r.add<UIHandler>("UIHandler");
  r.add<myhndler>("myhndler");
  r.add<DrivingSettingsPanel>("DrivingSettingsPanel");
  r.add<brke>("brke");
  r.add<InputManager>("InputManager");
  r.add<OrbitCamera>("OrbitCamera");
  r.add<CameraController>("CameraController");
  r.add<rotatetion>("rotatetion");
  r.add<camposeobject>("camposeobject");
  r.add<resetplayer>("resetplayer");
  setSteeringChoiceApplier(&VehicleKit::setSteeringWheelMode);

  StaticsRegistry::add("TruckSwitchManager.SELECTED_TRUCK",
                       [] { return nlohmann::json(TruckSwitchManager::SELECTED_TRUCK); });
  // Callbacks have no JSON form, so the event is reported by its subscriber count alone.
  StaticsRegistry::add("InputManager.MouseMoved", [] {
    return nlohmann::json{{"subscribers", InputManager::MouseMoved.subscriberCount()}};
  });
  StaticsRegistry::add("resetplayer.myposition", [] {
    Vector3 p = resetplayer::myposition;
    return nlohmann::json::array({p.x, p.y, p.z});
  });
  StaticsRegistry::add("resetplayer.myrotation", [] {
    Vector3 e = resetplayer::myrotation.eulerAngles();
    return nlohmann::json::array({e.x, e.y, e.z});
  });
}

// These statics outlive scenes, so they are put back by hand. MouseMoved is left as it is: its
// entries belong to the subscription objects that hold their ids.
void resetControlStatics() {
  TruckSwitchManager::SELECTED_TRUCK = 0;
  resetplayer::myposition = Vector3{};
  resetplayer::myrotation = Quaternion::identity();
}

}  // namespace curbside
