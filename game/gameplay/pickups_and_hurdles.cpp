// The vehicle's finish-line freeze and hurdle hits, pickups, the delayed reveal and the camera
// switch.
#include "game/gameplay/pickups_and_hurdles.h"

#include "engine/anim/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/application.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/zone_tags.h"

namespace curbside {

void CarHandler::start() {
  // A time scale changed before this start, such as a pause or slow motion, would otherwise carry
  // into the run.
  GameClock::setTimeScale(1);
}

void CarHandler::fixedUpdate() {
  // Backing away ends the bump: the next touch is a hit of its own.
  if (lastHurdle_ && (transform().position() - lastHitAt_).magnitude() >= kSettleMetres)
    lastHurdle_.reset();
}

void CarHandler::onTriggerEnter(Collider& other) {
  if (!other.compareTag(kFinishTag)) return;
  // A kinematic body no longer answers to forces, so the vehicle stops at once instead of rolling
  // on.
  if (auto* body = getComponentInParent<Rigidbody>()) body->isKinematic = true;
  Application::vibrate();
}

void CarHandler::onCollisionEnter(Collider& other) {
  if (!other.compareTag(kHurdlesTag)) return;
  if (auto* animator = other.gameObject().getComponent<Animator>()) animator->setEnabled(true);
  const float now = GameClock::time();
  const Vector3 at = transform().position();
  // A second touch 0.4 s later and 0.2 m away is settling; at 0.6 m it is a fresh hit.
  const bool settling = lastHurdle_ == &other.gameObject() && now - lastHitTime_ < kSettleSeconds &&
                        (at - lastHitAt_).magnitude() < kSettleMetres;
  // Recorded for settling touches too, so the window slides: touches on the spot at 0, 0.8 and 1.6
  // s buzz once.
  lastHurdle_ = other.gameObject();
  lastHitTime_ = now;
  lastHitAt_ = at;
  if (!settling) Application::vibrate();
}

void CarHandler::reflect(TypeInfo<CarHandler>&) {}

void picups::start() {
  maudiosource = getComponent<AudioSource>();
}

void picups::onTriggerEnter(Collider& other) {
  if (!carriesTag(other, kPlayerTag) || !compareTag(kPickupTag)) return;
  if (maudiosource) maudiosource->play();
  // Zero scale hides the pickup at once, while the object lives one more second so that its sound
  // can be heard.
  transform().setLocalScale(Vector3::zero());
  world().destroy(gameObject(), 1);
}

void picups::reflect(TypeInfo<picups>& t) {
  t.field("maudiosource", &picups::maudiosource);
}

void onsinghm::onTriggerEnter(Collider& other) {
  if (!carriesTag(other, kPlayerTag)) return;
  invoke("show", kDelay);
}

void onsinghm::show() {
  if (singhm) singhm->setActive(true);
}

void onsinghm::reflect(TypeInfo<onsinghm>& t) {
  t.field("singhm", &onsinghm::singhm);
  // This name must stay the same as the one onTriggerEnter hands to invoke.
  t.operation("show", &onsinghm::show);
}

void planeslide::onTriggerEnter(Collider& other) {
  if (!carriesTag(other, kPlayerTag)) return;
  if (chasecam) chasecam->setActive(false);
  if (planecam) planecam->setActive(true);
}

void planeslide::reflect(TypeInfo<planeslide>& t) {
  t.field("chasecam", &planeslide::chasecam).field("planecam", &planeslide::planecam);
}

}  // namespace curbside
