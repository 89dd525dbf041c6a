// Moving props: per-frame and timed motion, traffic halts, walkers and the pull-in holder.
#include "game/gameplay/moving_props.h"

#include <algorithm>

#include "engine/anim/animation_curve_field.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/zone_tags.h"

namespace curbside {

void treficcar::update() {
  // No delta time enters here, so the turn rate follows the frame rate: whichposition (0, 1, 0)
  // with sped 2 gives 2 degrees a frame, 120 a second at 60 frames a second.
  transform().rotate(whichposition * sped);
}

void treficcar::reflect(TypeInfo<treficcar>& t) {
  t.field("whichposition", &treficcar::whichposition).field("sped", &treficcar::sped);
}

void treficcr::update() {
  const Vector3 step = whichposition * speed;
  if (ifTire)
    transform().rotate(step);
  else
    transform().translate(step);
}

void treficcr::onTriggerStay(Collider& other) {
  // The halt overwrites speed itself and keeps no copy, so the value set in the scene is gone
  // after the first contact and the exit handler has to use a constant.
  if (carriesTag(other, kPlayerTag)) speed = 0;
}

void treficcr::onTriggerExit(Collider& other) {
  // It moves on at a crawl, whatever it ran at before the halt.
  if (carriesTag(other, kPlayerTag)) speed = kResumeSpeed;
}

void treficcr::reflect(TypeInfo<treficcr>& t) {
  t.field("whichposition", &treficcr::whichposition)
      .field("speed", &treficcr::speed)
      .field("ifTire", &treficcr::ifTire);
}

void forward::update() {
  transform().translate(whichposition * speed);
}

void forward::reflect(TypeInfo<forward>& t) {
  t.field("whichposition", &forward::whichposition).field("speed", &forward::speed);
}

void walk::update() {
  // The calls overlap: at 60 frames a second about 120 steps are waiting at once, and after the
  // first two seconds roughly one lands each frame.
  invoke("walkk", kStepDelay);
}

void walk::walkk() {
  // The step length is read when the step runs, so a stop reaches steps already booked.
  transform().translate(whichposition * sped);
}

void walk::onTriggerStay(Collider& other) {
  // No code in this class sets sped back, and update goes on booking steps, which then move by
  // nothing.
  if (other.compareTag(kHandleTag)) sped = 0;
}

void walk::reflect(TypeInfo<walk>& t) {
  t.field("whichposition", &walk::whichposition).field("sped", &walk::sped);
  // This string and the one update passes to invoke must stay the same.
  t.operation("walkk", &walk::walkk);
}

void atractor::update() {
  // A prop that has no children to begin with goes at its first update.
  if (transform().childCount() == 0 && !gameObject().isDestroying()) world().destroy(gameObject());
}

void atractor::onTriggerStay(Collider& other) {
  if (!other.compareTag(kPlayerTag)) return;
  const Vector3 from = transform().position();
  const Vector3 to = other.transform().position();
  const Vector3 gap = to - from;
  // The farthest this call may move: attractorspeed 5 over 0.02 s gives 0.1 units, so a gap of 2
  // is closed by a twentieth.
  const float reach = attractorspeed * GameClock::deltaTime();
  // The zero test below matters when reach is negative, where the division would otherwise be by
  // zero.
  const float length = gap.magnitude();
  // No overshoot: the last move lands on the vehicle.
  transform().setPosition(length <= reach || length == 0 ? to : from + gap * (reach / length));
}

void atractor::reflect(TypeInfo<atractor>& t) {
  t.field("attractorspeed", &atractor::attractorspeed);
}

void Move_AtoB_then_BtoA::update() {
  t += GameClock::deltaTime() * speed;
  // A long frame can carry t past 1, so the clamp ends the leg exactly on pointB.
  transform().setLocalPosition(Vector3::lerp(pointA, pointB, std::clamp(t, 0.0f, 1.0f)));
  if (t >= 1) {
    // The swap makes the point just reached the next start, so restarting at 0 causes no jump; any
    // excess over 1 is dropped.
    t = 0;
    std::swap(pointA, pointB);
  }
}

void Move_AtoB_then_BtoA::reflect(TypeInfo<Move_AtoB_then_BtoA>& t) {
  t.field("pointA", &Move_AtoB_then_BtoA::pointA)
      .field("pointB", &Move_AtoB_then_BtoA::pointB)
      .field("speed", &Move_AtoB_then_BtoA::speed)
      .field("t", &Move_AtoB_then_BtoA::t);
}

void Rotate::start() {
  // This replaces any angle loaded from the scene with the object's actual orientation.
  angle = transform().eulerAngles();
}

void Rotate::update() {
  // The running angle is kept here and not read back, so pitch and roll stay as they were at start
  // and turns made by other code are overwritten.
  angle.y += kDegreesPerSecond * GameClock::deltaTime();
  transform().setEulerAngles(angle);
}

void Rotate::reflect(TypeInfo<Rotate>& t) {
  t.field("angle", &Rotate::angle);
}

void RotateFromAtoB_ThenBtoA::update() {
  const float a = degreeStep * GameClock::deltaTime();
  // Three passes a frame make the real rate three times degreeStep: 45 turns each part 135 degrees
  // a second.
  for (int i = 0; i < 3; ++i) {
    if (Transform* part = left.get()) part->rotate(Vector3::up(), a);
    if (Transform* part = middle.get()) part->rotate(Vector3::forward(), a);
    if (Transform* part = right.get()) part->rotate(Vector3::right(), a);
  }
}

void RotateFromAtoB_ThenBtoA::reflect(TypeInfo<RotateFromAtoB_ThenBtoA>& t) {
  t.field("degreeStep", &RotateFromAtoB_ThenBtoA::degreeStep)
      .field("left", &RotateFromAtoB_ThenBtoA::left)
      .field("middle", &RotateFromAtoB_ThenBtoA::middle)
      .field("right", &RotateFromAtoB_ThenBtoA::right);
}

void RotateHurdles::update() {
  transform().rotate(Vector3{xAngle, yAngle, zAngle});
}

void RotateHurdles::reflect(TypeInfo<RotateHurdles>& t) {
  t.field("xAngle", &RotateHurdles::xAngle)
      .field("yAngle", &RotateHurdles::yAngle)
      .field("zAngle", &RotateHurdles::zAngle);
}

void Rotatee::update() {
  transform().rotate(Vector3::up(), kDegreesPerSecond * GameClock::deltaTime());
}

void rotate::reflect(TypeInfo<rotate>& t) {
  t.inherits<Rotatee>();
}

void Rotator::update() {
  time += GameClock::deltaTime();
  const float v = curve.evaluate(time);
  const float yaw = transform().eulerAngles().y;
  // Only the curve's time is scaled by the frame; the turn is not. A curve value of 0.5 with speed
  // 4 adds 2 degrees each frame, however long it lasted.
  transform().setRotation(Quaternion::euler(0, yaw + v * speed, 0));
}

void Rotator::reflect(TypeInfo<Rotator>& t) {
  t.field("curve", &Rotator::curve).field("speed", &Rotator::speed).field("time", &Rotator::time);
}

void registerMovingPropTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<treficcar>("treficcar");
  r.add<treficcr>("treficcr");
  r.add<forward>("forward");
  r.add<walk>("walk");
  r.add<atractor>("atractor");
  r.add<Move_AtoB_then_BtoA>("Move_AtoB_then_BtoA");
  r.add<Rotate>("Rotate");
  r.add<RotateFromAtoB_ThenBtoA>("RotateFromAtoB_ThenBtoA");
  r.add<RotateHurdles>("RotateHurdles");
  r.add<Rotatee>("Rotatee");
  // Names differ by case alone: "Rotate" is the separate 100-degree type, while this one spins at
  // Rotatee's 60.
  r.add<rotate>("rotate");
  r.add<Rotator>("Rotator");
}

}  // namespace curbside
