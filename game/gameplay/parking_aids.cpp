// The parking gauge, the sensors and their beeping, and the ground arrow.
#include "game/gameplay/parking_aids.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/goal_zones.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/zone_tags.h"
#include "game/progress/driving_settings.h"
#include "game/vehicle/vehicle_controller.h"

namespace curbside {
namespace {

void show(const Ref<GameObject>& object, bool visible) {
  if (object && object->activeSelf() != visible) object->setActive(visible);
}

// The car's bumpers along its own z axis, from its solid box colliders.
void bumpers(const VehicleController& car, float& front, float& rear, float& width) {
  front = 0, rear = 0, width = car.tuning().trackWidth;
  for (const BoxCollider* box : car.gameObject().getComponentsInChildren<BoxCollider>()) {
    if (box->isTrigger || &box->gameObject() != &car.gameObject()) continue;
    front = std::max(front, box->center.z + box->size.z / 2);
    rear = std::min(rear, box->center.z - box->size.z / 2);
    width = std::max(width, box->size.x);
  }
  if (front == 0) front = car.tuning().wheelbase / 2 + 0.5f;
  if (rear == 0) rear = -car.tuning().wheelbase / 2 - 0.5f;
}

}  // namespace

float ParkingAids::beepInterval(float gap) {
  if (!(gap < kSensorRange)) return std::numeric_limits<float>::infinity();
  if (gap <= kSteadyGap) return 0;
  // From one beep every 0.8 s at the edge of range to one every 0.1 s just outside steady.
  const float t = (gap - kSteadyGap) / (kSensorRange - kSteadyGap);
  return 0.1f + 0.7f * t;
}

Color ParkingAids::barColour(float gap) {
  if (gap < 0.6f) return Color(0.9f, 0.2f, 0.15f, 1);
  if (gap < 1.2f) return Color(0.95f, 0.7f, 0.1f, 1);
  return Color(0.25f, 0.8f, 0.3f, 1);
}

namespace {

// The three rays of one bumper's sensor, at bumper height: the middle and both corners, each
// starting just clear of the bumper, so they never meet the car's own body.
void sensorRays(const VehicleController& car, bool front, float bumper, float width,
                PhysicsWorld::LineCast* rays) {
  const Transform& t = car.transform();
  const Vector3 along = front ? t.forward() : -t.forward();
  const Vector3 base = t.position() + t.up() * 0.5f + along * (bumper + 0.02f);
  const Vector3 across = t.right() * width;
  const float sides[] = {-0.45f, 0.0f, 0.45f};
  for (int i = 0; i < 3; ++i) {
    rays[i].from = base + across * sides[i];
    rays[i].to = rays[i].from + along * (ParkingAids::kSensorRange - 0.02f);
  }
}

float nearestOf(const PhysicsWorld::LineCast* rays) {
  float nearest = ParkingAids::kSensorRange;
  for (int i = 0; i < 3; ++i)
    if (rays[i].hit) nearest = std::min(nearest, rays[i].result.distance + 0.02f);
  return nearest;
}

}  // namespace

float ParkingAids::sensorGap(const PhysicsWorld& physics, const VehicleController& car,
                             bool front) {
  float ahead = 0, behind = 0, width = 0;
  bumpers(car, ahead, behind, width);
  PhysicsWorld::LineCast rays[3];
  sensorRays(car, front, front ? ahead : -behind, width, rays);
  physics.solidLineCasts(rays, car.body());
  return nearestOf(rays);
}

void ParkingAids::start() {
  enabled_ = DrivingSettings::parkingAids();
  sound_ = DrivingSettings::sensorSound();
  show(gauge, false);
  show(frontSensor, false);
  show(rearSensor, false);
  if (arrow) arrow->gameObject().setActive(false);
}

void ParkingAids::update() {
  if (!enabled_) return;
  const park* bay = goal();
  const VehicleController* player = car();
  showGauge(bay);
  showSensors(player && player->isEnabled() ? player : nullptr);
  showArrow(player, bay);
}

const park* ParkingAids::goal() {
  if (const park* held = goal_.get(); held && !held->isDestroying() && held->isActiveAndEnabled())
    return held;
  // Nothing held: walk the objects again only once the tree has changed since the last walk.
  const std::uint64_t version = world().treeVersion() + 1;
  if (goalLooked_ == version) return nullptr;
  goalLooked_ = version;
  park* found = world().findObjectOfType<park>();
  goal_ = found;
  return found;
}

const VehicleController* ParkingAids::car() {
  // The tag lookup is remembered by the world until the tree changes.
  GameObject* player = world().findWithTag(kPlayerTag);
  if (!player) return nullptr;
  if (const VehicleController* held = car_.get(); held && &held->gameObject() == player)
    return held;
  const std::uint64_t version = world().treeVersion() + 1;
  if (carLooked_ == version) return nullptr;
  carLooked_ = version;
  VehicleController* found = player->getComponent<VehicleController>();
  car_ = found;
  return found;
}

void ParkingAids::showGauge(const park* goal) {
  gaugeShown = goal && goal->player && goal->distance <= kGaugeRange;
  show(gauge, gaugeShown);
  if (!gaugeShown) return;
  // The goal's own figures, so the gauge turns green exactly when the bay would accept.
  goalDistance = goal->distance;
  goalAngle = goal->angle;
  gaugeInLimits = goalDistance < park::kMaxDistance && goalAngle < park::kMaxAngle;
  if (curbside::Text* text = gaugeText.get()) {
    // Written out again only when the figures change: a car standing still keeps its line.
    auto same = [](float a, float b) {
      return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    if (!gaugeWritten_ || !same(goalDistance, writtenDistance_) ||
        !same(goalAngle, writtenAngle_)) {
      char line[64];
      std::snprintf(line, sizeof line, "%.2f m   %.0f\xC2\xB0", goalDistance, goalAngle);
      writtenLine_ = line;
      writtenDistance_ = goalDistance;
      writtenAngle_ = goalAngle;
      gaugeWritten_ = true;
    }
    if (text->text != writtenLine_) text->text = writtenLine_;
  }
  if (gaugeBack)
    gaugeBack->color =
        gaugeInLimits ? Color(0.15f, 0.65f, 0.25f, 0.85f) : Color(0.05f, 0.05f, 0.08f, 0.7f);
}

void ParkingAids::showSensors(const VehicleController* car) {
  frontGap = rearGap = kSensorRange;
  const PhysicsWorld* physics = Engine::current().findSystem<PhysicsWorld>();
  if (car && physics && car->body()) {
    // The bumpers are measured once per car: its colliders do not change while it drives.
    if (measured_.get() != car) {
      bumpers(*car, front_, rear_, width_);
      measured_ = car;
      lookValid_ = false;
    }
    sinceLook_ += Engine::current().clock().deltaTime();
    const Transform& t = car->transform();
    const Vector3 at = t.position();
    // A car put somewhere else or turned round (a start or a restart) is looked at again at once.
    if (!lookValid_ || sinceLook_ >= kLookInterval || (at - lookedAt_).sqrMagnitude() > 1 ||
        Vector3::dot(t.forward(), lookedForward_) < 0.99f)
      look(*car, *physics);
    // Between looks, what was seen comes nearer or goes away as the car moves along itself.
    const float travelled = Vector3::dot(at - lookedAt_, lookedForward_);
    auto follow = [](float looked, float closer) {
      if (!(looked < kSensorRange)) return kSensorRange;
      return std::clamp(looked - closer, 0.0f, kSensorRange);
    };
    frontGap = follow(lookedFront_, travelled);
    rearGap = follow(lookedRear_, -travelled);
  } else {
    lookValid_ = false;
  }
  auto bar = [](const Ref<GameObject>& object, const Ref<Image>& fill, float gap) {
    show(object, gap < kSensorRange);
    if (!fill || !(gap < kSensorRange)) return;
    fill->setFillAmount(1 - gap / kSensorRange);
    fill->color = barColour(gap);
  };
  bar(frontSensor, frontBar, frontGap);
  bar(rearSensor, rearBar, rearGap);
  sound(std::min(frontGap, rearGap));
}

void ParkingAids::look(const VehicleController& car, const PhysicsWorld& physics) {
  // Both sensors' rays in one cast: they share one look at the broadphase. They start clear of
  // the car, so its own body is passed through rather than tested against every ray.
  PhysicsWorld::LineCast rays[6];
  sensorRays(car, true, front_, width_, rays);
  sensorRays(car, false, -rear_, width_, rays + 3);
  physics.solidLineCasts(rays, car.body());
  lookedFront_ = nearestOf(rays);
  lookedRear_ = nearestOf(rays + 3);
  lookedAt_ = car.transform().position();
  lookedForward_ = car.transform().forward();
  sinceLook_ = 0;
  lookValid_ = true;
}

void ParkingAids::sound(float gap) {
  const float interval = beepInterval(gap);
  sinceBeep_ += Engine::current().clock().deltaTime();
  if (std::isinf(interval) || !sound_ || !beep || !beep->clip) return;
  // A steady tone repeats the short beep back to back.
  if (sinceBeep_ < std::max(interval, 0.09f)) return;
  sinceBeep_ = 0;
  beep->playOneShot(*beep->clip);
}

void ParkingAids::showArrow(const VehicleController* car, const park* goal) {
  if (!arrow) return;
  const bool wanted = car && goal && PlayerPositionManager::currentLevel < kArrowLevels &&
                      goal->distance > kArrowHideDistance;
  arrow->gameObject().setActive(wanted);
  if (!wanted) return;
  // Flat on the ground ahead of the car, clear of its bonnet in the chase view, turned towards the
  // bay.
  const Vector3 at = car->transform().position() + car->transform().forward() * 8.0f;
  Vector3 way = goal->transform().position() - at;
  way.y = 0;
  if (way.magnitude() < 0.01f) return;
  const float heading = std::atan2(way.x, way.z) * kRadToDeg;
  arrow->setPositionAndRotation({at.x, 0.03f, at.z}, Quaternion::euler(0, heading, 0));
}

void ParkingAids::reflect(TypeInfo<ParkingAids>& t) {
  t.field("gauge", &ParkingAids::gauge)
      .field("gaugeText", &ParkingAids::gaugeText)
      .field("gaugeBack", &ParkingAids::gaugeBack)
      .field("frontSensor", &ParkingAids::frontSensor)
      .field("rearSensor", &ParkingAids::rearSensor)
      .field("frontBar", &ParkingAids::frontBar)
      .field("rearBar", &ParkingAids::rearBar)
      .field("beep", &ParkingAids::beep)
      .field("arrow", &ParkingAids::arrow)
      .field("gaugeShown", &ParkingAids::gaugeShown)
      .field("gaugeInLimits", &ParkingAids::gaugeInLimits)
      .field("goalDistance", &ParkingAids::goalDistance)
      .field("goalAngle", &ParkingAids::goalAngle)
      .field("frontGap", &ParkingAids::frontGap)
      .field("rearGap", &ParkingAids::rearGap);
}

}  // namespace curbside
