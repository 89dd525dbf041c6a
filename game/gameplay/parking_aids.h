// ParkingAids: our own help on the way into a bay, each part switched off in the settings
// together: a gauge of distance and angle to the bay near the goal, parking sensors at the
// front and rear that beep faster as the nearest obstacle comes closer, with a coloured bar,
// and on the first levels an arrow on the ground pointing the way to the goal.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

class park;
class PhysicsWorld;
class VehicleController;

// The parking gauge, sensors and ground arrow of the gameplay HUD.
class ParkingAids : public Behaviour {
 public:
  static constexpr float kGaugeRange = 15;        // metres from the bay's centre: the gauge shows
  static constexpr float kSensorRange = 2.5f;     // metres from a bumper: the sensors speak
  static constexpr float kSteadyGap = 0.3f;       // closer than this: one steady tone
  static constexpr int kArrowLevels = 20;         // the first levels have the arrow
  static constexpr float kArrowHideDistance = 6;  // near the bay the arrow gives way to the gauge
  // Game seconds between two looks of the sensors, 20 a second: something new is heard at most
  // 50 ms late, half the tenth of a second between the quickest beeps. Between looks the gaps
  // follow the car's own travel, so the bars still move every frame.
  static constexpr float kLookInterval = 0.05f;

  Ref<GameObject> gauge;
  Ref<curbside::Text> gaugeText;
  Ref<Image> gaugeBack;
  Ref<GameObject> frontSensor, rearSensor;  // the bars' objects, shown while something is near
  Ref<Image> frontBar, rearBar;
  Ref<AudioSource> beep;
  Ref<Transform> arrow;

  // As of the last frame: what the gauge showed and the gaps the sensors measured (metres,
  // kSensorRange and beyond when nothing is near).
  bool gaugeShown = false;
  bool gaugeInLimits = false;
  float goalDistance = 0, goalAngle = 0;
  float frontGap = kSensorRange, rearGap = kSensorRange;

  void start() override;
  void update() override;

  // Seconds between beeps for an obstacle `gap` metres off: none (infinity) at or beyond
  // kSensorRange, falling with the gap to a steady tone (0) inside kSteadyGap.
  static float beepInterval(float gap);
  // The bar's colour for a gap: green far, amber nearer, red close.
  static Color barColour(float gap);
  // The free distance ahead of the front bumper (or behind the rear one), up to kSensorRange.
  static float sensorGap(const PhysicsWorld& physics, const VehicleController& car, bool front);

  static void reflect(TypeInfo<ParkingAids>& t);

 private:
  void showGauge(const park* goal);
  void showSensors(const VehicleController* car);
  void showArrow(const VehicleController* car, const park* goal);
  void sound(float gap);
  // Casts the rays of both bumpers and remembers where the car stood.
  void look(const VehicleController& car, const PhysicsWorld& physics);
  // The level's bay and the player's car, looked up when the held ones are gone and the tree
  // has changed since the last look.
  const park* goal();
  const VehicleController* car();

  // The gauge's figures as last written out, and their line.
  float writtenDistance_ = 0, writtenAngle_ = 0;
  std::string writtenLine_;
  bool gaugeWritten_ = false;
  bool enabled_ = true;
  bool sound_ = true;
  float sinceBeep_ = 0;
  Ref<park> goal_;
  Ref<VehicleController> car_;
  std::uint64_t goalLooked_ = 0, carLooked_ = 0;  // tree versions of the last looks, +1
  // The car's bumpers along its own z and its width, measured from its colliders once.
  Ref<const VehicleController> measured_;
  float front_ = 0, rear_ = 0, width_ = 0;
  // The last look: the gaps it measured, where the car stood and faced, game seconds since.
  float lookedFront_ = kSensorRange, lookedRear_ = kSensorRange;
  Vector3 lookedAt_, lookedForward_;
  float sinceLook_ = 0;
  bool lookValid_ = false;
};

}  // namespace curbside
