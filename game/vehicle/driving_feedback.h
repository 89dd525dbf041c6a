// DrivingFeedback: what the driven vehicle sounds and feels like: knocks that sound, spark and
// shake the camera as hard as they hit, tyres that squeal, an engine that follows the pedal and
// falls silent while the game stands still.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/render/particle_burst.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "game/vehicle/chase_camera.h"
#include "game/vehicle/smoothing.h"
#include "game/vehicle/vehicle_controller.h"

namespace curbside {

// Follows the vehicle being driven (the first enabled-or-not controller on an object tagged
// "Player" that is not on its way out, unless `vehicle` names one) and gives it a voice.
class DrivingFeedback : public Behaviour {
 public:
  static constexpr char kPlayerTag[] = "Player";

  Ref<VehicleController> vehicle;
  Ref<AudioSource> impactSound;  // played once per knock, louder for a harder one
  Ref<AudioSource> squealSound;  // a loop, faded in while the tyres slide
  Ref<AudioSource> engineSound;  // a loop whose pitch and volume follow speed and throttle
  Ref<ParticleBurst> sparks;
  Ref<ChaseCamera> chaseCamera;  // the running one when unset
  // Knocks below minImpulse (newton-seconds) pass in silence: brushing a cone, settling on
  // the ground. At maxImpulse and above a knock is as loud, bright and shaky as it gets.
  float minImpulse = 600;
  float maxImpulse = 9000;
  float maxShake = 0.35f;      // metres the camera jolts for the hardest knock
  float sparkSize = 0.22f;     // edge of a spark at the hardest knock; half that at the softest
  float engineVolume = 0.45f;  // at full throttle
  float squealVolume = 0.6f;

  void fixedUpdate() override;
  void update() override;
  void onDestroy() override;

  // A knock of the given push at a world point; what a contact of the vehicle calls. A knock
  // that something else already buzzed the device for in the same physics step (the vehicle's
  // own handler, bumping a barrier) does not buzz it a second time.
  void impact(float impulse, Vector3 point, Vector3 normal);
  // Knocks loud enough to be heard since the scene started.
  int impactCount() const { return impacts_; }
  // How much the tyres slide now, 0..1.
  float slip() const { return slip_; }

  static void reflect(TypeInfo<DrivingFeedback>& t);

 private:
  VehicleController* findVehicle();
  void listenTo(VehicleController& controller);
  // `speed`: how fast the vehicle goes along itself, either way; read once for both.
  void updateEngine(const VehicleController& controller, float speed, float seconds);
  void updateSqueal(const VehicleController& controller, float speed, float seconds);

  Ref<GameObject> listened_;
  int impacts_ = 0;
  int vibrationsBeforeStep_ = 0;  // the device's vibration count as this physics step began
  float slip_ = 0;
  float engineLevel_ = 0;       // smoothed throttle
  SteadyApproach slow_, fast_;  // the easing shares at 6 and 20 per second
  bool frozen_ = false;         // time stood still at the last frame
  RandomGenerator random_{11u};
};

}  // namespace curbside
