// The autopilot: route following by pure pursuit from the rear axle, a speed plan for the turns
// and stops ahead, and the pedal rules of the vehicle (the brake pedal reverses).
#include "game/gameplay/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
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

constexpr float kHold = VehicleTuning::kHoldSpeed;
constexpr float kSpotOvershoot = 0.3f;   // past the spot's centre line, so the car crosses it
constexpr float kApproachLength = 4.5f;  // straight along the bay's axis before its centre
constexpr float kReverseSpeed = 2.6f;    // under the vehicle's own cap
constexpr float kCruiseCap = 15;
constexpr float kFinalSpeed = 3;   // into the bay
constexpr float kHurdleSpeed = 2;  // a barrier lifts about a second after the bump
constexpr float kHurdleReach = 7;
constexpr float kCornerPlanDecel = 2.0f;
// Pure pursuit starts turning a lookahead before the corner and ends about as far after it.
constexpr float kTurnLength = 3;
constexpr float kTightTurnSpeed = 2.2f;
// Off the run's heading by this much, the car slows as it would for a turn.
constexpr float kOffHeading = 20;
// Forward stops brake; reverse stops coast (the pedal let go), which slows at 1.2 m/s^2.
constexpr float kForwardStopDecel = 1.5f, kReverseStopDecel = 1.1f;
constexpr float kCrawl = 0.5f;
// Stopped this far off the bay's axis or its heading, the car backs out and comes in again.
constexpr float kRetryOffAxis = 0.5f, kRetryAngle = 30;
constexpr int kMaxRetries = 2;
constexpr float kCuspTolerance = 0.3f, kGoalTolerance = 0.12f;
// Waiting this long for the vehicle to stand at the course's start, it drives from where it is.
constexpr float kStartWait = 1;
constexpr float kAtStart = 2;
constexpr float kResumeSlack = 1;

Vector2 flat(Vector3 v) {
  return {v.x, v.z};
}

Vector2 normalised(Vector2 v) {
  const float m = v.magnitude();
  return m > 1e-6f ? v / m : Vector2{0, 1};
}

}  // namespace

// ---- a run of legs ----

Vector2 Autopilot::Run::directionAt(std::size_t segment) const {
  segment = std::min(segment, points.size() - 2);
  return normalised(points[segment + 1] - points[segment]);
}

Vector2 Autopilot::Run::pointAt(float s) const {
  if (s >= length()) return points.back() + directionAt(points.size() - 2) * (s - length());
  if (s <= 0) return points.front() + directionAt(0) * s;
  std::size_t i = 1;
  while (i + 1 < along.size() && along[i] < s) ++i;
  const float t = (s - along[i - 1]) / std::max(along[i] - along[i - 1], 1e-6f);
  return Vector2::lerp(points[i - 1], points[i], t);
}

// ---- the layer ----

Autopilot::~Autopilot() {
  if (feeding_) DrivingInputs::setAutomation(std::nullopt);
}

void Autopilot::engage(bool on) {
  if (on == engaged_) return;
  engaged_ = on;
  vehicle_ = nullptr;  // a fresh plan from wherever the vehicle stands
  builder_ = nullptr;
  if (!on) stop();
  Log::info(on ? "autopilot: engaged" : "autopilot: disengaged");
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

void Autopilot::beginFrame() {
  if (!engaged_) return;
  // A finished level stops time, so no fixed step would come to let go of the pedals.
  if (outcome() != Outcome::driving) {
    stop();
    return;
  }
  if (GameClock::timeScale() <= 0) return;
  // The panel holds the vehicle back until it is closed, as its close button does.
  World& world = Engine::current().world();
  // Found once per scene: a walk of every object each frame costs more than the drive.
  if (panels_.empty() || !panels_.front()) {
    panels_.clear();
    for (objectivecontroler* panel : world.findObjectsOfType<objectivecontroler>(true))
      panels_.emplace_back(panel);
  }
  for (const Ref<objectivecontroler>& ref : panels_) {
    objectivecontroler* panel = ref.get();
    if (!panel || !panel->isActiveAndEnabled()) continue;
    if (!panel->objpenal || !panel->objpenal->activeInHierarchy()) continue;
    Log::info("autopilot: closing the objective panel");
    world.guarded(*panel, "hideObjective", [panel] { panel->hideObjective(); });
  }
}

void Autopilot::fixedStep(double seconds) {
  if (!engaged_) return;
  if (outcome() != Outcome::driving || !plan()) {
    stop();
    return;
  }
  waited_ += static_cast<float>(seconds);
  drive(*vehicle_);
}

bool Autopilot::plan() {
  VehicleController* vehicle = VehicleKit::findVehicleController();
  CourseBuilder* builder = Engine::current().world().findObjectOfType<CourseBuilder>();
  const std::int32_t level = PlayerPositionManager::currentLevel;
  const LevelCourse* course = builder && builder->table ? builder->table->course(level) : nullptr;
  if (!vehicle || !course) return false;
  if (vehicle == vehicle_.get() && builder == builder_.get() && level == level_) return true;
  vehicle_ = vehicle;
  builder_ = builder;
  level_ = level;
  course_ = course;

  // The route's points with the way each leg to them is driven, then the final approach.
  std::vector<Vector2> points{course->start.at};
  std::vector<bool> reverse;
  for (const RoutePoint& p : course->route) {
    points.push_back(p.at);
    reverse.push_back(p.reverse);
  }
  const Vector2 goal = course->goalPose.at;
  const Vector2 heading = flat(course->goalPose.forward());
  // Coming from the side the bay faces, the car backs in to end up facing its way.
  const bool backIn = Vector2::dot(goal - points.back(), heading) < 0;
  const Vector2 inwards = backIn ? -heading : heading;
  const float approach =
      std::min(kApproachLength, 0.6f * Vector2::dot(goal - points.back(), inwards));
  if (approach > 1) {
    points.push_back(goal - inwards * approach);
    reverse.push_back(backIn);
  }
  points.push_back(course->goal == GoalKind::spot ? goal + inwards * kSpotOvershoot : goal);
  reverse.push_back(backIn);

  stopAt_ = points.back();
  inwards_ = inwards;
  backIn_ = backIn;
  retries_ = 0;
  runs_.clear();
  appendLegs(points, reverse);
  run_ = 0;
  segment_ = 0;
  along_ = 0;
  coasting_ = false;
  started_ = false;
  waited_ = 0;
  Log::info("autopilot: level " + std::to_string(level + 1) + ", " + std::to_string(runs_.size()) +
            " runs to the " + (course->goal == GoalKind::park ? "parking zone" : "timed spot"));
  return true;
}

void Autopilot::appendLegs(const std::vector<Vector2>& points, const std::vector<bool>& reverse) {
  bool fresh = true;  // the first leg starts a run of its own
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (Vector2::distance(points[i], points[i + 1]) < 0.05f) continue;
    if (fresh || runs_.back().reverse != reverse[i]) {
      runs_.push_back({});
      runs_.back().reverse = reverse[i];
      runs_.back().points = {points[i]};
      runs_.back().along = {0};
      fresh = false;
    }
    Run& run = runs_.back();
    run.along.push_back(run.along.back() + Vector2::distance(run.points.back(), points[i + 1]));
    run.points.push_back(points[i + 1]);
  }
}

bool Autopilot::retryApproach(Vector2 origin, Vector2 forward) {
  const Vector2 across{inwards_.y, -inwards_.x};
  const float offAxis = std::fabs(Vector2::dot(origin - stopAt_, across));
  const float heading = flat(course_->goalPose.forward()).x * forward.x +
                        flat(course_->goalPose.forward()).y * forward.y;
  if ((offAxis < kRetryOffAxis && heading > std::cos(kRetryAngle * kDegToRad)) ||
      retries_ >= kMaxRetries)
    return false;
  // Back out along the bay's axis, well clear of it, and come in straight.
  ++retries_;
  const Vector2 clear = stopAt_ - inwards_ * (kApproachLength + 3);
  appendLegs({origin, clear, stopAt_}, {!backIn_, backIn_});
  Log::info("autopilot: " + std::to_string(offAxis) + " m off the bay's axis; trying again");
  return true;
}

void Autopilot::resumeNearest(Vector2 rear) {
  // Where legs overlap (a reverse leg doubling back), the later one is where the car is going.
  struct Place {
    std::size_t run, segment;
    float distance;
  };
  std::vector<Place> places;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    for (std::size_t i = 0; i + 1 < run.points.size(); ++i) {
      const Vector2 a = run.points[i], leg = run.points[i + 1] - a;
      const float s =
          clamp(Vector2::dot(rear - a, leg) / std::max(leg.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
      places.push_back({r, i, Vector2::distance(rear, a + leg * s)});
    }
  }
  float nearest = 1e30f;
  for (const Place& p : places) nearest = std::min(nearest, p.distance);
  for (const Place& p : places) {
    if (p.distance > nearest + kResumeSlack) continue;
    run_ = p.run;
    segment_ = p.segment;
  }
}

float Autopilot::plannedSpeed(const Run& run, float refAlong, float remaining, Vector2 origin,
                              float topSpeed) const {
  float speed = run.reverse ? kReverseSpeed : std::min(topSpeed * 0.85f, kCruiseCap);
  // Each turn ahead caps the speed there; braking towards it caps the speed here.
  for (std::size_t j = 1; j + 1 < run.points.size(); ++j) {
    const float ahead = run.along[j] - refAlong;
    if (ahead < -kTurnLength) continue;  // behind: the turn is done
    const float cosine = Vector2::dot(run.directionAt(j - 1), run.directionAt(j));
    const float turn = std::acos(clamp(cosine, -1.0f, 1.0f)) * kRadToDeg;
    const float atTurn = std::max(kTightTurnSpeed, speed * (1 - turn / 80));
    speed = std::min(speed, std::sqrt(atTurn * atTurn +
                                      2 * kCornerPlanDecel * std::max(ahead - kTurnLength, 0.0f)));
  }
  if (&run == &runs_.back() && remaining < 10) speed = std::min(speed, kFinalSpeed);
  for (const CoursePiece& piece : course_->pieces)
    if (piece.kind == PieceKind::hurdle &&
        Vector2::distance(origin, piece.pose.at) < kHurdleReach + piece.size.x / 2)
      speed = std::min(speed, kHurdleSpeed);
  return speed;
}

void Autopilot::drive(VehicleController& vehicle) {
  const Transform& t = vehicle.transform();
  const Vector2 origin = flat(t.position());
  const Vector2 forward = normalised(flat(t.forward()));
  const VehicleData& tuning = vehicle.tuning();
  const float wheelbase = tuning.wheelbase;
  const Vector2 rear = origin - forward * (wheelbase / 2);
  const float v = vehicle.speed();
  DrivingInput in;
  feeding_ = true;

  if (!started_) {
    const bool atStart = Vector2::distance(origin, course_->start.at) < kAtStart;
    started_ = atStart || waited_ > kStartWait;
    if (!started_) {
      DrivingInputs::setAutomation(in);
      return;
    }
    if (!atStart) resumeNearest(rear);
  }
  if (run_ >= runs_.size()) {  // there: hold still until the goal completes the level
    in.handbrake = 1;
    DrivingInputs::setAutomation(in);
    return;
  }
  const Run& run = runs_[run_];
  const std::size_t segments = run.points.size() - 1;

  // Where the rear axle is along the run, looking only a few legs on so crossings stay apart.
  float best = 1e30f;
  for (std::size_t i = segment_; i < std::min(segment_ + 3, segments); ++i) {
    const Vector2 a = run.points[i], leg = run.points[i + 1] - a;
    const float length = run.along[i + 1] - run.along[i];
    const float s = clamp(Vector2::dot(rear - a, leg) / std::max(length * length, 1e-6f), 0.0f,
                          i + 1 == segments ? 1e6f : 1.0f);
    const float d = Vector2::distance(rear, a + leg * s);
    if (d < best - 1e-4f) {
      best = d;
      segment_ = i;
      along_ = run.along[i] + s * length;
    }
  }
  const float side = run.reverse ? -1.0f : 1.0f;  // the origin leads the rear axle going forward
  const float remaining = segment_ + 1 == segments ? Vector2::dot(run.points.back() - origin,
                                                                  run.directionAt(segments - 1))
                                                   : run.length() - along_ - side * wheelbase / 2;
  const bool lastRun = run_ + 1 == runs_.size();
  const float tolerance = lastRun ? kGoalTolerance : kCuspTolerance;
  if (remaining < tolerance && std::fabs(v) < kHold) {
    if (lastRun && retryApproach(origin, forward)) {
      DrivingInputs::setAutomation(in);
      return;
    }
    ++run_;
    segment_ = 0;
    along_ = 0;
    coasting_ = false;
    DrivingInputs::setAutomation(in);
    return;
  }

  // Pure pursuit: the arc from the rear axle through a point ahead on the run.
  const Vector2 moving = forward * side;
  const float lock = tuning.steerLockAt(v);
  // Into a turn, or far off the leg's heading, no shorter than the tightest circle the
  // vehicle can drive now, so turns start in time; on a straight, short enough to settle on it.
  const float circle = wheelbase / std::tan(std::max(lock, 5.0f) * kDegToRad);
  const bool turning =
      (segment_ + 1 < segments && run.along[segment_ + 1] - along_ < circle) ||
      Vector2::dot(run.directionAt(segment_), moving) < std::cos(kOffHeading * kDegToRad);
  float lookahead = run.reverse ? clamp(2.4f + 0.4f * std::fabs(v), 2.8f, 6.0f)
                                : clamp(2.2f + 0.45f * std::fabs(v), 2.5f, 9.0f);
  if (turning) lookahead = std::max(lookahead, std::min(circle, 9.0f));
  const Vector2 toTarget = run.pointAt(along_ + lookahead) - rear;
  const float lateral = Vector2::dot(toTarget, Vector2{moving.y, -moving.x});
  const float curvature = 2 * lateral / std::max(toTarget.sqrMagnitude(), 0.01f);
  const float wheel = std::atan(wheelbase * curvature) * kRadToDeg * side;
  in.steer = clamp(wheel / std::max(lock, 1.0f), -1.0f, 1.0f);

  // Speeds: the cruise and turn plan, and the stop at the run's end.
  float cruise = plannedSpeed(run, along_, remaining, origin, tuning.topSpeed());
  const Vector2 legWay = run.directionAt(segment_);
  if (Vector2::dot(legWay, moving) < std::cos(kOffHeading * kDegToRad) ||
      std::fabs(in.steer) > 0.9f)
    cruise = std::min(cruise, kTightTurnSpeed + 0.5f);
  const float stopDecel = run.reverse ? kReverseStopDecel : kForwardStopDecel;
  const float toStop = std::max(std::sqrt(2 * stopDecel * std::max(remaining, 0.0f)),
                                remaining > tolerance ? kCrawl : 0);
  const float wanted = std::min(cruise, toStop);
  const bool gentle = cruise <= kHurdleSpeed;
  if (!run.reverse) {
    const float error = wanted - v;
    if (v < -kHold)
      in.throttle = 0.6f;  // rolling back: the throttle brakes first
    else if (error > 0.05f)
      in.throttle = clamp(0.2f + 0.35f * error, 0.0f, gentle ? 0.45f : 1.0f);
    else if (error < -0.2f && v > 0.6f)
      in.brake = clamp(0.2f + 0.3f * -error, 0.0f, 1.0f);  // never near a standstill: it reverses
  } else {
    const float back = -v;
    if (coasting_) {
      // Let go for the stop; pressing again while rolling would hold and pause first.
      if (std::fabs(v) < kHold && remaining > tolerance) coasting_ = false;
    } else if (back > kHold && back > toStop + 0.1f) {
      coasting_ = true;
    }
    if (!coasting_) in.brake = v > 0.6f ? 0.6f : clamp(0.1f + 0.35f * (wanted - back), 0.02f, 1.0f);
  }
  DrivingInputs::setAutomation(in);
}

Autopilot& installAutopilot(Engine& engine) {
  return engine.addSystem(std::make_unique<Autopilot>());
}

}  // namespace curbside
