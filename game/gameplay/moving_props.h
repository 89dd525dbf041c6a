// Props that move on a course: spinning and sliding obstacles, traffic that halts for the
// player's vehicle, walkers and a pull-in holder.
//
// Two kinds of motion: per-frame motion applies a fixed amount once per rendered frame and
// keeps going while the time scale is 0; timed motion is scaled by the frame's delta time.
#pragma once

#include "engine/anim/animation_curve.h"
#include "engine/core/vector.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// A prop that turns by the Euler angles whichposition × sped every frame.
class treficcar : public Behaviour {
 public:
  Vector3 whichposition;
  float sped = 0;
  void update() override;
  static void reflect(TypeInfo<treficcar>& t);
};

// Traffic that moves (or, as a tyre, spins) every frame and halts while the player's vehicle
// is in its trigger; it moves on at a crawl once the vehicle has gone.
class treficcr : public Behaviour {
 public:
  static constexpr float kResumeSpeed = 0.1f;
  Vector3 whichposition;
  float speed = 0;
  bool ifTire = false;
  void update() override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  static void reflect(TypeInfo<treficcr>& t);
};

// A prop that moves by whichposition × speed every frame.
class forward : public Behaviour {
 public:
  Vector3 whichposition;
  float speed = 0;
  void update() override;
  static void reflect(TypeInfo<forward>& t);
};

// A walker: each frame books one step two seconds later; a "HandleTrigger" contact stops it for
// good.
class walk : public Behaviour {
 public:
  static constexpr float kStepDelay = 2;
  static constexpr char kHandleTag[] = "HandleTrigger";
  Vector3 whichposition;
  float sped = 0;
  void update() override;
  void walkk();
  void onTriggerStay(Collider& other) override;
  static void reflect(TypeInfo<walk>& t);
};

// Flies towards the player's vehicle while it is in the trigger; gone once its children are.
class atractor : public Behaviour {
 public:
  float attractorspeed = 0;  // units per second
  void update() override;
  void onTriggerStay(Collider& other) override;
  static void reflect(TypeInfo<atractor>& t);
};

// Slides from pointA to pointB in 1 / speed seconds, then back, and so on.
class Move_AtoB_then_BtoA : public Behaviour {
 public:
  Vector3 pointA{-2, 0, 0};
  Vector3 pointB{2, 0, 0};
  float speed = 1;
  float t = 0;
  void update() override;
  static void reflect(TypeInfo<Move_AtoB_then_BtoA>& t);
};

// A prop that spins 100 degrees a second about the vertical, timed.
class Rotate : public Behaviour {
 public:
  static constexpr float kDegreesPerSecond = 100;
  Vector3 angle;
  void start() override;
  void update() override;
  static void reflect(TypeInfo<Rotate>& t);
};

// A prop of three parts turning about their own up, forward and right axes, timed.
class RotateFromAtoB_ThenBtoA : public Behaviour {
 public:
  float degreeStep = 45;
  Ref<Transform> left, middle, right;
  void update() override;
  static void reflect(TypeInfo<RotateFromAtoB_ThenBtoA>& t);
};

// A hurdle that turns by (xAngle, yAngle, zAngle) every frame.
class RotateHurdles : public Behaviour {
 public:
  float xAngle = 0, yAngle = 0, zAngle = 0;
  void update() override;
  static void reflect(TypeInfo<RotateHurdles>& t);
};

// A prop that spins 60 degrees a second about its own up axis, timed; two names for it.
class Rotatee : public Behaviour {
 public:
  static constexpr float kDegreesPerSecond = 60;
  void update() override;
  static void reflect(TypeInfo<Rotatee>&) {}
};
// The same spinning prop as Rotatee, under the name other scenes use.
class rotate : public Rotatee {
 public:
  static void reflect(TypeInfo<rotate>& t);
};

// A prop whose yaw advances by curve(time) × speed degrees a frame; pitch and roll are held at 0.
class Rotator : public Behaviour {
 public:
  AnimationCurve curve;
  float speed = 0;
  float time = 0;
  void update() override;
  static void reflect(TypeInfo<Rotator>& t);
};

void registerMovingPropTypes();

}  // namespace curbside
