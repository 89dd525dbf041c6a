// The autopilot layer: finds the level being played once, plans from where the vehicle stands,
// follows the plan and plans again when the vehicle is stuck, off the plan or stopped short of
// the goal.
#include "game/gameplay/autopilot.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/course_builder.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {
namespace {

// Waiting this long for the vehicle to stand at the course's start, it plans from where it is.
constexpr float kStartWait = 1;
constexpr float kAtStart = 2;
// Standing this long while the plan wants to move, or this far off it, it plans again.
constexpr float kStuckTime = 2.5f;
constexpr float kOffPath = 1.6f;
// At the plan's end this long without the level completing, it tries again from there: longer
// than a parking zone takes to finish the level, or the timed spot's bar to fill.
constexpr float kArrivedWait = 7;
constexpr int kMaxReplans = 6;

// This thread's CPU time, seconds.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// The look-out: rays along the way ahead at bumper height, braking to stop this far short.
constexpr float kEyeHeight = 0.7f;
constexpr float kLookDecel = 2.5f;
constexpr float kStandOff = 1.5f;
constexpr float kLookMin = 5, kLookMax = 18;
constexpr float kMovingMass = 100;  // lighter loose things (cones) get pushed aside

Vector2 flat(Vector3 v) {
  return {v.x, v.z};
}

Vector2 normalised(Vector2 v) {
  const float m = v.magnitude();
  return m > 1e-6f ? v / m : Vector2{0, 1};
}

VehicleState stateOf(const VehicleController& vehicle) {
  const Transform& t = vehicle.transform();
  return {flat(t.position()), normalised(flat(t.forward())), vehicle.speed(), vehicle.steerAngle()};
}

std::string levelName(std::int32_t level) {
  return "level " + std::to_string(level + 1);
}

}  // namespace

Autopilot::~Autopilot() {
  if (feeding_) DrivingInputs::setAutomation(std::nullopt);
}

void Autopilot::engage(bool on, Controls controls) {
  if (on == engaged_ && controls == controls_) return;
  engaged_ = on;
  controls_ = controls;
  vehicle_ = nullptr;  // a fresh plan from wherever the vehicle stands
  builder_ = nullptr;
  planned_ = false;
  if (!on) stop();
  Log::info(!on                              ? "autopilot: disengaged"
            : controls == Controls::keyboard ? "autopilot: engaged, keyboard controls"
                                             : "autopilot: engaged");
}

Autopilot::Outcome Autopilot::outcome() const {
  const GameManager* game = GameManager::instance.get();
  if (!game) return Outcome::driving;
  if (game->levelcompletecheck) return Outcome::completed;
  if (game->levfaildchk) return Outcome::failed;
  if (game->timesupchk) return Outcome::timesUp;
  return Outcome::driving;
}

void Autopilot::stop() {
  if (feeding_) DrivingInputs::setAutomation(std::nullopt);
  feeding_ = false;
}

void Autopilot::feed(const DrivingInput& in) {
  feeding_ = true;
  DrivingInputs::setAutomation(in);
}

bool Autopilot::lookUp() {
  const std::int32_t level = PlayerPositionManager::currentLevel;
  if (vehicle_ && builder_ && level == level_ && course_) return true;
  VehicleController* vehicle = VehicleKit::findVehicleController();
  World& world = Engine::current().world();
  CourseBuilder* builder = world.findObjectOfType<CourseBuilder>();
  const LevelCourse* course = builder && builder->table ? builder->table->course(level) : nullptr;
  if (!vehicle || !course) return false;
  vehicle_ = vehicle;
  builder_ = builder;
  level_ = level;
  course_ = course;
  panels_.clear();
  for (objectivecontroler* panel : world.findObjectsOfType<objectivecontroler>())
    panels_.emplace_back(panel);
  // The body is the vehicle's box collider; without one, a box about its wheels.
  const VehicleData& tuning = vehicle->tuning();
  Vector3 size{tuning.trackWidth + 0.2f, 1, tuning.wheelbase + 1.2f};
  if (const auto* box = vehicle->gameObject().getComponent<BoxCollider>()) size = box->size;
  body_ = PlannerVehicle::from(tuning, size.x, size.z);
  slow_ = slowZones(*course);
  planned_ = false;
  started_ = false;
  waited_ = 0;
  replans_ = 0;
  refusal_.clear();
  return true;
}

void Autopilot::beginFrame() {
  if (!engaged_) return;
  // A finished level stops time, so no fixed step would come to let go of the pedals.
  if (outcome() != Outcome::driving) {
    stop();
    return;
  }
  if (GameClock::timeScale() <= 0 || !lookUp()) return;
  // The panel holds the vehicle back until it is closed, as its close button does.
  World& world = Engine::current().world();
  for (const Ref<objectivecontroler>& ref : panels_) {
    objectivecontroler* panel = ref.get();
    if (!panel || !panel->objpenal || !panel->objpenal->activeInHierarchy()) continue;
    Log::info("autopilot: closing the objective panel");
    world.guarded(*panel, "hideObjective", [panel] { panel->hideObjective(); });
  }
}

void Autopilot::fixedStep(double seconds) {
  if (!engaged_) return;
  if (outcome() != Outcome::driving || !lookUp()) {
    stop();
    return;
  }
  waited_ += static_cast<float>(seconds);
  drive(*vehicle_, static_cast<float>(seconds));
}

bool Autopilot::plan(const VehicleController& vehicle) {
  const Transform& t = vehicle.transform();
  const Vector2 forward = normalised(flat(t.forward()));
  GroundPose from{flat(t.position()), std::atan2(forward.x, forward.y) * kRadToDeg};
  const double cpuStart = threadCpuSeconds();
  const PlanResult result = planWithFallback(*course_, body_, from);
  planningSeconds_ += threadCpuSeconds() - cpuStart;
  planned_ = true;
  stuck_ = 0;
  arrivedFor_ = 0;
  hands_.reset();
  if (!result.found) {
    refusal_ = levelName(level_) + ": no way to the goal for this vehicle: " + result.why;
    Log::error("autopilot: " + refusal_);
    follower_ = {};
    return false;
  }
  refusal_.clear();
  follower_.reset(result.path, vehicle.tuning(), slow_);
  Log::info("autopilot: " + levelName(level_) + ", " + std::to_string(result.path.runs.size()) +
            " runs, " + std::to_string(static_cast<int>(std::lround(result.path.length))) +
            " m to the " + (course_->goal == GoalKind::park ? "parking zone" : "timed spot"));
  return true;
}

void Autopilot::drive(VehicleController& vehicle, float seconds) {
  const VehicleState state = stateOf(vehicle);
  if (!started_) {
    const bool atStart = Vector2::distance(state.origin, course_->start.at) < kAtStart;
    started_ = (atStart && std::fabs(state.speed) < 0.5f) || waited_ > kStartWait;
    if (!started_) {
      feed({});
      return;
    }
  }
  if (!planned_) plan(vehicle);
  if (follower_.empty()) {
    feed({});  // refused: nothing to follow
    return;
  }

  // Frozen (parked in the zone, or on a stop line): the level is finishing; nothing to do.
  if (const Rigidbody* body = vehicle.body(); body && body->isKinematic) {
    DrivingInput hold;
    hold.handbrake = 1;
    feed(hold);
    return;
  }
  // Plans again when the way is lost: standing for long with nothing in the way, well off the
  // path, or at the end without the goal taking the car.
  const float cap = lookOut(vehicle);
  const bool blocked = cap < follower_.plannedSpeed() * 0.5f;
  // Only while the vehicle answers the pedals: the objective panel holds it back at first.
  const DrivingInput& answered = vehicle.input();
  const bool pressing = answered.throttle > 0 || answered.brake > 0;
  stuck_ = std::fabs(state.speed) < 0.15f && follower_.plannedSpeed() > 0.4f && !blocked &&
                   pressing && !follower_.arrived()
               ? stuck_ + seconds
               : 0;
  arrivedFor_ = follower_.arrived() ? arrivedFor_ + seconds : 0;
  const bool lost = stuck_ > kStuckTime || follower_.offPath() > kOffPath;
  if ((lost || arrivedFor_ > kArrivedWait) && replans_ < kMaxReplans) {
    ++replans_;
    Log::info(std::string("autopilot: ") +
              (arrivedFor_ > kArrivedWait ? "stopped off the goal"
               : stuck_ > kStuckTime      ? "stuck"
                                          : "off the path") +
              "; planning again");
    if (!plan(vehicle)) {
      feed({});
      return;
    }
  }

  const DrivingInput wanted = follower_.step(state, cap);
  feed(controls_ == Controls::keyboard ? hands_.press(wanted, state, vehicle.tuning(), seconds)
                                       : wanted);
}

float Autopilot::lookOut(const VehicleController& vehicle) const {
  const PhysicsWorld* physics = Engine::current().findSystem<PhysicsWorld>();
  if (!physics) return 1e6f;
  const float v = std::fabs(vehicle.speed());
  const float reach = clamp(v * v / (2 * kLookDecel) + kStandOff + 3, kLookMin, kLookMax);
  const std::vector<PathSample> ahead = follower_.ahead(reach);
  if (ahead.size() < 2) return 1e6f;
  const bool reverse = follower_.reversing();
  // The leading edge of the body at each sample: the front bumper, or the rear one backing up.
  const float lead = reverse ? -(body_.length / 2 - body_.wheelbase / 2) - 0.15f
                             : body_.wheelbase / 2 + body_.length / 2 + 0.15f;
  const Rigidbody* own = vehicle.body();
  float travelled = 0;
  constexpr std::size_t kStride = 6;  // samples between rays, about 1.5 m
  for (std::size_t i = 0; i + 1 < ahead.size(); i += kStride) {
    const std::size_t j = std::min(i + kStride, ahead.size() - 1);
    const float ha = ahead[i].heading * kDegToRad, hb = ahead[j].heading * kDegToRad;
    const Vector2 fa{std::sin(ha), std::cos(ha)}, fb{std::sin(hb), std::cos(hb)};
    const Vector2 ra{fa.y, -fa.x}, rb{fb.y, -fb.x};
    for (float offset : {-0.45f, 0.0f, 0.45f}) {
      const Vector2 a = ahead[i].rear + fa * lead + ra * (offset * body_.width);
      const Vector2 b = ahead[j].rear + fb * lead + rb * (offset * body_.width);
      RaycastHit hit;
      if (!physics->lineCast({a.x, kEyeHeight, a.y}, {b.x, kEyeHeight, b.y}, hit)) continue;
      const Rigidbody* body = hit.rigidbody();
      if (!body || body == own || (!body->isKinematic && body->mass < kMovingMass)) continue;
      const float gap = std::max(travelled + hit.distance - kStandOff, 0.0f);
      return std::sqrt(2 * kLookDecel * gap);
    }
    travelled += Vector2::distance(ahead[i].rear, ahead[j].rear);
  }
  return 1e6f;
}

Autopilot& installAutopilot(Engine& engine) {
  return engine.addSystem(std::make_unique<Autopilot>());
}

}  // namespace curbside
