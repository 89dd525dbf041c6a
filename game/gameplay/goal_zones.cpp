// The parking zone, the timed parking spot and the completion hook.
#include "game/gameplay/goal_zones.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/zone_tags.h"

namespace curbside {

namespace {

// Decides when a level counts as completed and passes that to GameManager::levelComplete. The
// parking zone measures the vehicle in fixedUpdate, judges those numbers in onTriggerStay and
// completes after a delay. The timed spot measures in update, and a qualifying stay starts a
// countdown routine that leaving the zone cancels. The completion hook has no test of its own and
// reports as soon as it is fired. Scene objects go through the helper below, so a reference left
// empty is skipped.
void show(const Ref<GameObject>& object, bool visible) {
  if (object) object->setActive(visible);
}

}  // namespace

// ---- parking zone ----

void park::fixedUpdate() {
  // The search by tag runs only while player is empty, so a vehicle assigned by the scene file is
  // kept.
  GameObject* car = player.get();
  if (!car) {
    car = world().findWithTag(kPlayerTag);
    player = car;
  }
  if (!car) return;
  const Transform& zone = transform();
  const Transform& at = car->transform();
  distance = Vector3::distance(at.position(), zone.position());
  // Compares the two forward directions: a vehicle 30 degrees off passes the limit of 80, one
  // parked back to front measures 180 and fails.
  angle = Vector3::angle(at.forward(), zone.forward());
  const Rigidbody* body = playerBody_.get();
  // The body is looked up again only when it is gone or belongs to another vehicle. A vehicle
  // without a body counts as standing still.
  if (!body || bodyOf_.get() != car) {
    body = car->getComponent<Rigidbody>();
    playerBody_ = body;
    bodyOf_ = car;
  }
  speed = body ? body->velocity().magnitude() : 0.0f;
}

// All three limits must hold on the same step: distance 0.6, angle 20 and speed 0.1 qualify, while
// a speed of exactly 0.3 does not.
void park::onTriggerStay(Collider& other) {
  if (!(distance < kMaxDistance && angle < kMaxAngle && speed < kMaxSpeed) ||
      !carriesTag(other, kPlayerTag))
    return;
  // No memory of success: every qualifying step repeats this until completion stops time.
  show(circle, true);
  show(patical, true);
  show(actioncam, true);
  show(ctrlcnvs, false);
  show(chasecam, false);
  invoke("hidecircle", 2);
  if (nAudioSource) nAudioSource->stop();
  if (player) {
    // A kinematic body no longer answers to forces, so the vehicle stays put during the wait for
    // completion.
    if (auto* body = player->getComponent<Rigidbody>()) body->isKinematic = true;
  }
  if (mrandrer) mrandrer->material().color = Color(0, 1, 0, 1);
  invoke("complete", 4);
}

void park::hidecircle() {
  show(circle, false);
}

void park::complete() {
  GameManager::instance->levelComplete();
}

void park::reflect(TypeInfo<park>& t) {
  t.field("distance", &park::distance)
      .field("angle", &park::angle)
      .field("speed", &park::speed)
      .field("player", &park::player)
      .field("circle", &park::circle)
      .field("patical", &park::patical)
      .field("actioncam", &park::actioncam)
      .field("chasecam", &park::chasecam)
      .field("ctrlcnvs", &park::ctrlcnvs)
      .field("nAudioSource", &park::nAudioSource)
      .field("mrandrer", &park::mrandrer);
  // The invoke calls above use these names as strings, so a rename has to be made in both places.
  t.operation("hidecircle", &park::hidecircle).operation("complete", &park::complete);
}

// ---- timed spot ----

void colider::start() {
  // The array starts with nine slots, so indices 0 to 8 fit unless the scene resizes it. Without a
  // target, update returns early, distanc stays 0 and the 0.5 minimum in onTriggerStay is never
  // met.
  int level = PlayerPositionManager::currentLevel;
  if (level >= 0 && static_cast<std::size_t>(level) < array.size() && array[level]) {
    other = &array[level]->transform();
  } else {
    Log::warning("colider: no target for level index " + std::to_string(level) + " on '" +
                 gameObject().path() + "'; the timed spot cannot start");
  }
}

void colider::update() {
  if (!other) return;
  Vector3 own = transform().position();
  distanc = Vector3::distance(own, other->position());
  angle = Vector3::angle(other->position() - own, transform().forward());
  // Rounding down means the accepted values 137 to 141 cover angles from 137 up to just under 142.
  a = static_cast<int>(std::floor(angle));
}

void colider::onTriggerEnter(Collider&) {
  Log::info("True");
}

void colider::onTriggerStay(Collider&) {
  check = true;
  Log::info("stay");
  if (!(distanc >= 0.5f && distanc <= 2.0f && a >= 137 && a <= 141)) return;
  Log::info(std::to_string(a));
  // i is the latch: 1 allows a start, 2 means one was made during this stay, and onTriggerExit
  // sets it back to 1.
  if (i != 1) return;
  Log::info(std::to_string(a));
  Log::info("1234557678");
  startRoutine(countdown());
  check = false;
  i = i + 1;
}

void colider::onTriggerExit(Collider&) {
  // A running countdown ends if check is still false at its next one-second test.
  check = false;
  if (Text) Text->text.clear();
  if (loading) loading->setFillAmount(0);
  show(parking_p, false);
  i = 1;
}

// Every stay sets check again, so a started countdown runs on while something stays inside.
Routine colider::countdown() {
  for (int tick = kTicks; tick >= 1; --tick) {
    if (!check) co_return;
    // Each tick adds a fifth of the ring 0.2 seconds in, so the fifth fills it at about 4.2
    // seconds and completion follows at 5.
    invoke("callfunction", 0.2f);
    Log::info(std::to_string(tick));
    co_await WaitSeconds(1);
  }
  // Covers a vehicle that left during the last second, after the loop's final test.
  if (check) {
    mGameManager->levelComplete();
    if (loading) loading->setFillAmount(0);
  }
}

void colider::callfunction() {
  if (loading) loading->setFillAmount(loading->fillAmount() + 0.2f);
  show(parking_p, true);
}

void colider::reflect(TypeInfo<colider>& t) {
  t.field("mGameManager", &colider::mGameManager)
      .field("array", &colider::array)
      .field("distanc", &colider::distanc)
      .field("angle", &colider::angle)
      .field("a", &colider::a)
      .field("check", &colider::check)
      .field("i", &colider::i)
      .field("loading", &colider::loading)
      .field("parking_p", &colider::parking_p)
      .field("Text", &colider::Text);
  t.operation("callfunction", &colider::callfunction);
}

// ---- completion hook ----

void completetwo::complete() {
  // game must be assigned; the two sounds are optional.
  game->levelComplete();
  if (mAudioSource) mAudioSource->play();
  if (nAudioSource) nAudioSource->stop();
}

void completetwo::reflect(TypeInfo<completetwo>& t) {
  t.field("game", &completetwo::game)
      .field("mAudioSource", &completetwo::mAudioSource)
      .field("nAudioSource", &completetwo::nAudioSource);
  t.operation("complete", &completetwo::complete);
}

}  // namespace curbside
