// Reactions that do not end the attempt: the vehicle's finish-line freeze and hurdle hits,
// pickups, a delayed reveal and the switch to a fly-by camera.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// The vehicle's bumps that do not end the attempt: it stops dead at a stop line and lifts the
// barriers it hits. Placed on a vehicle; works on that vehicle's own rigid body.
class CarHandler : public Behaviour {
 public:
  static constexpr char kFinishTag[] = "Finish";
  static constexpr char kHurdlesTag[] = "Hurdles";

  // A touch of the same barrier this soon after the last, the vehicle having stayed this close
  // to where it was, is that bump settling (the car rocks back onto the lifting arm), not a new
  // hit: it lifts the barrier but does not buzz the device again.
  static constexpr float kSettleSeconds = 1.0f;
  static constexpr float kSettleMetres = 0.5f;

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(Collider& other) override;
  static void reflect(TypeInfo<CarHandler>& t);

 private:
  Ref<GameObject> lastHurdle_;
  float lastHitTime_ = 0;
  Vector3 lastHitAt_;
};

// A pickup that plays its sound and vanishes when the vehicle drives through it.
class picups : public Behaviour {
 public:
  static constexpr char kPickupTag[] = "picup";

  Ref<AudioSource> maudiosource;  // the channel on the pickup's own object

  void start() override;
  void onTriggerEnter(Collider& other) override;
  static void reflect(TypeInfo<picups>& t);
};

// A trigger that shows a hidden object two seconds after the vehicle drives in.
class onsinghm : public Behaviour {
 public:
  static constexpr float kDelay = 2;

  Ref<GameObject> singhm;

  void onTriggerEnter(Collider& other) override;
  void show();
  static void reflect(TypeInfo<onsinghm>& t);
};

// A trigger that swaps the chase camera for a fly-by camera when the vehicle drives in.
class planeslide : public Behaviour {
 public:
  Ref<GameObject> chasecam, planecam;

  void onTriggerEnter(Collider& other) override;
  static void reflect(TypeInfo<planeslide>& t);
};

}  // namespace curbside
