// DrivingFeedback: knocks, tyre squeal and the engine note of the driven vehicle.
#include "game/vehicle/driving_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/contact_listener.h"
#include "engine/platform/application.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace curbside {
// Turns the motion and contacts of one vehicle into sound, sparks, camera shake and vibration. An
// update that is not frozen finds the vehicle, hooks its contacts once, and eases the engine and
// squeal levels from its speed, inputs and slide. Contacts arrive through the hooked callback and
// go straight to the knock handling, which scales its effects from one strength between 0 and 1.
// The fixed update notes the vibration count beforehand, so that a knock can tell whether the
// device has buzzed since.
VehicleController* DrivingFeedback::findVehicle() {
  if (VehicleController* v = vehicle.get(); v && !v->gameObject().isDestroying()) return v;
  // The vehicle switch keeps the chosen vehicle and removes the rest, so skip those going.
  for (VehicleController* v : world().findObjectsOfType<VehicleController>(true)) {
    const GameObject& o = v->gameObject();
    if (o.activeInHierarchy() && !o.isDestroying() && o.tag == kPlayerTag) {
      vehicle = v;
      return v;
    }
  }
  return nullptr;
}

void DrivingFeedback::listenTo(VehicleController& controller) {
  GameObject& object = controller.gameObject();
  // This runs every unfrozen frame; without the check each one would add another listener to the
  // same object.
  if (listened_.get() == &object) return;
  listened_ = object;
  ContactListener& listener = object.addComponent<ContactListener>();
  // The callback holds a Ref and looks it up at each contact, so one that comes after this
  // component is gone is dropped.
  Ref<DrivingFeedback> self = this;
  listener.onContact = [self](const CollisionContact& contact) {
    if (DrivingFeedback* f = self.get()) f->impact(contact.impulse, contact.point, contact.normal);
  };
}

void DrivingFeedback::fixedUpdate() {
  vibrationsBeforeStep_ = Application::vibrationCount();
}

void DrivingFeedback::update() {
  // A frozen game (paused, failed, out of time) holds the engine note and the squeal.
  const bool frozen = GameClock::timeScale() <= 0;
  // Acts only on a change, so the loops are paused or resumed once and not every frame.
  if (frozen != frozen_) {
    frozen_ = frozen;
    for (AudioSource* s : {engineSound.get(), squealSound.get()}) {
      if (s && frozen)
        s->pause();
      else if (s)
        s->unPause();
    }
  }
  if (frozen) return;
  VehicleController* controller = findVehicle();
  if (!controller) return;
  listenTo(*controller);
  const float seconds = GameClock::deltaTime();
  const float speed = std::fabs(controller->speed());
  updateEngine(*controller, speed, seconds);
  updateSqueal(*controller, speed, seconds);
}

void DrivingFeedback::impact(float impulse, Vector3 point, Vector3 normal) {
  // Written as a negated comparison so that a not-a-number impulse is dropped as well.
  if (!(impulse >= minImpulse)) return;
  // At least 1, so equal or swapped limits cannot divide by zero or turn the scale round. With
  // limits of 600 and 9000 the span is 8400, and an impulse of 4800 has strength 0.5.
  const float span = std::max(maxImpulse - minImpulse, 1.0f);
  const float strength = std::clamp((impulse - minImpulse) / span, 0.0f, 1.0f);
  ++impacts_;
  if (AudioSource* s = impactSound.get(); s && s->isActiveAndEnabled()) {
    // Harder knocks sound louder and deeper: strength 0.5 gives volume 0.675 and a pitch around
    // 0.975, varied a little so that repeats differ.
    s->volume = 0.35f + 0.65f * strength;
    s->pitch = 1.1f - 0.25f * strength + random_.range(-0.05f, 0.05f);
    s->play();
  }
  if (ParticleBurst* p = sparks.get(); p && p->isActiveAndEnabled()) {
    p->speed = 3 + 5 * strength;
    p->size = sparkSize * (0.5f + 0.5f * strength);
    // Off the surface and up, and along it when the car scrapes by.
    Vector3 direction = normal + Vector3::up() * 0.5f;
    if (const VehicleController* v = vehicle.get(); v && v->body()) {
      const Vector3 velocity = v->body()->velocity();
      // Taking out the part of the velocity along the normal leaves the motion along the surface.
      // At 1 or less it is too slow to give the sparks a direction.
      const Vector3 along = velocity - normal * Vector3::dot(velocity, normal);
      if (along.magnitude() > 1) direction += along.normalized() * 0.7f;
    }
    p->emit(point + normal * 0.05f, direction);
  }
  ChaseCamera* camera = chaseCamera ? chaseCamera.get() : ChaseCamera::instance();
  if (camera) camera->shake(maxShake * (0.25f + 0.75f * strength));
  // Two requests in one step are one knock felt twice.
  if (Application::vibrationCount() == vibrationsBeforeStep_)
    Application::vibrate(0.35f + 0.65f * strength);
}

void DrivingFeedback::updateEngine(const VehicleController& controller, float speed,
                                   float seconds) {
  AudioSource* s = engineSound.get();
  if (!s) return;
  const float topSpeed = std::max(controller.tuning().topSpeed(), 1.0f);
  const float speedShare = std::min(speed / topSpeed, 1.0f);
  // The brake counts for half, so a full brake without throttle gives a pedal level of 0.5.
  const float pedal = std::max(controller.input().throttle, controller.input().brake * 0.5f);
  engineLevel_ = lerp(engineLevel_, pedal, slow_(6, seconds));
  // Runs from 0.8 at rest with no pedal to 2.15 at top speed with full throttle.
  s->pitch = 0.8f + 1.1f * speedShare + 0.25f * engineLevel_;
  // A vehicle frozen in place (parked, or stopped at a finish line) is switched off.
  const Rigidbody* body = controller.body();
  const bool off = body && body->isKinematic;
  s->volume = off ? 0 : engineVolume * (0.45f + 0.35f * engineLevel_ + 0.2f * speedShare);
}

void DrivingFeedback::updateSqueal(const VehicleController& controller, float speed,
                                   float seconds) {
  float wanted = 0;
  if (const Rigidbody* body = controller.body(); body && controller.wheelsOnGround() > 0) {
    const Transform& t = controller.transform();
    const Vector3 velocity = body->velocity();
    // Speed across the vehicle: 2 or less adds no squeal, 4 gives 0.5 and 6 or more gives the full
    // level.
    const float sideways = std::fabs(Vector3::dot(velocity, t.right()));
    const DrivingInput& in = controller.input();
    // A slide across the wheels, or hard braking from speed.
    wanted = std::clamp((sideways - 2.0f) / 4.0f, 0.0f, 1.0f);
    // Hard braking starts at a level of 0.3 just above speed 6, reaches 0.5 at 11 and 1 at 16. The
    // larger of slide and braking wins.
    if (speed > 6 && std::max(in.brake, in.handbrake) > 0.6f && !controller.isReversing())
      wanted = std::max(wanted, std::clamp((speed - 6) / 10.0f, 0.3f, 1.0f));
  }
  // Rises faster than it falls: at 60 frames a second it closes about 28% of the gap per frame
  // going up and 10% going down. Each smoother keeps to one rate, so its remembered share stays
  // usable.
  slip_ = lerp(slip_, wanted, wanted > slip_ ? fast_(20, seconds) : slow_(6, seconds));
  AudioSource* s = squealSound.get();
  if (!s || !s->isActiveAndEnabled()) return;
  s->volume = squealVolume * slip_;
  // The gap between the start level 0.05 and the stop level 0.02 keeps a value hovering near one
  // of them from switching the loop on and off.
  if (slip_ > 0.05f && !s->isPlaying())
    s->play();
  else if (slip_ < 0.02f && s->isPlaying())
    s->stop();
}

void DrivingFeedback::onDestroy() {
  // The listener stays on the vehicle, which may outlive this component, so only its callback is
  // cleared.
  if (GameObject* o = listened_.get())
    if (auto* listener = o->getComponent<ContactListener>()) listener->onContact = nullptr;
}

void DrivingFeedback::reflect(TypeInfo<DrivingFeedback>& t) {
  t.field("vehicle", &DrivingFeedback::vehicle)
      .field("impactSound", &DrivingFeedback::impactSound)
      .field("squealSound", &DrivingFeedback::squealSound)
      .field("engineSound", &DrivingFeedback::engineSound)
      .field("sparks", &DrivingFeedback::sparks)
      .field("chaseCamera", &DrivingFeedback::chaseCamera)
      .field("minImpulse", &DrivingFeedback::minImpulse)
      .field("maxImpulse", &DrivingFeedback::maxImpulse)
      .field("maxShake", &DrivingFeedback::maxShake)
      .field("sparkSize", &DrivingFeedback::sparkSize)
      .field("engineVolume", &DrivingFeedback::engineVolume)
      .field("squealVolume", &DrivingFeedback::squealVolume);
}

}  // namespace curbside
