// Following a planned path: where the rear axle is along the current run, pure pursuit to a point
// ahead on it, the speed its curves and stops allow, and pedals pressed the way the vehicle wants.
#include "game/gameplay/path_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"
#include "game/vehicle/vehicle_data.h"

namespace curbside {
namespace {

constexpr float kHold = VehicleTuning::kHoldSpeed;
constexpr float kReverseSpeed = 2.4f;  // under the vehicle's own cap
constexpr float kCruiseCap = 15;
constexpr float kFinalSpeed = 2.5f;  // the last metres into the goal
constexpr float kFinalReach = 8;
constexpr float kHurdleSpeed = 2;  // a barrier lifts about a second after the bump
constexpr float kHurdleReach = 6;
constexpr float kMinCurveSpeed = 1.2f;
constexpr float kLockShare = 0.95f;  // of the lock at a speed that a curve may ask for
// Braking ahead of a curve or a stop: forward stops brake, reverse stops coast (1.2 m/s^2).
constexpr float kForwardDecel = 1.6f, kReverseDecel = 1.0f;
constexpr float kCrawl = 0.5f;
constexpr float kCuspTolerance = 0.3f, kGoalTolerance = 0.12f;
constexpr float kOffHeading = 20;  // degrees off the path's way: slow as for a turn
constexpr float kOffHeadingSpeed = 2;
constexpr std::size_t kSearchWindow = 40;  // samples looked at for where the car is

Vector2 normalised(Vector2 v) {
  const float m = v.magnitude();
  return m > 1e-6f ? v / m : Vector2{0, 1};
}

Vector2 headingVector(float degrees) {
  const float r = degrees * kDegToRad;
  return {std::sin(r), std::cos(r)};
}

// The fastest the vehicle may take a curve: where its lock, narrowing with speed, still turns
// the wheel as far as the curve needs.
float curveSpeed(const VehicleData& tuning, float curvature) {
  const float needed = std::atan(tuning.wheelbase * std::fabs(curvature)) * kRadToDeg;
  if (needed < 0.5f) return 1e6f;
  const float halving = tuning.lockHalvingSpeed();
  return std::max(kMinCurveSpeed, halving * (kLockShare * tuning.steerLock() / needed - 1));
}

float distanceToBox(Vector2 p, const ObstacleBox& box) {
  const Vector2 d = p - box.centre;
  const float u = std::max(std::fabs(Vector2::dot(d, box.right())) - box.halfSize.x, 0.0f);
  const float v = std::max(std::fabs(Vector2::dot(d, box.forward())) - box.halfSize.y, 0.0f);
  return std::hypot(u, v);
}

float headingGap(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

// The curvature the car drives at each sample: the plan's arcs at full and half lock alternate
// within a few metres, and pursuit drives their average, so the turn over a window is what counts.
std::vector<float> PathFollower::bends(const Run& run) {
  constexpr float kHalfWindow = 1.5f;
  const std::size_t n = run.samples.size();
  std::vector<float> out(n, 0);
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (run.along[i] - run.along[lo] > kHalfWindow) ++lo;
    while (hi + 1 < n && run.along[hi + 1] - run.along[i] <= kHalfWindow) ++hi;
    const float span = run.along[hi] - run.along[lo];
    out[i] = span > 0.5f ? std::fabs(headingGap(run.samples[hi].heading, run.samples[lo].heading)) *
                               kDegToRad / span
                         : std::fabs(run.samples[i].curvature);
  }
  return out;
}

void PathFollower::reset(const PlannedPath& path, const VehicleData& tuning,
                         const std::vector<ObstacleBox>& slow) {
  tuning_ = &tuning;
  runs_.clear();
  for (std::size_t r = 0; r < path.runs.size(); ++r) {
    Run run;
    run.samples = path.runs[r];
    run.reverse = !run.samples.empty() && run.samples.front().reverse;
    run.along.push_back(0);
    for (std::size_t i = 1; i < run.samples.size(); ++i)
      run.along.push_back(run.along.back() +
                          Vector2::distance(run.samples[i - 1].rear, run.samples[i].rear));
    const bool last = r + 1 == path.runs.size();
    const float cruise =
        run.reverse ? kReverseSpeed : std::min(tuning.topSpeed() * 0.85f, kCruiseCap);
    run.speed.resize(run.samples.size());
    const std::vector<float> bend = bends(run);
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
      float v = std::min(cruise, curveSpeed(tuning, bend[i]));
      for (const ObstacleBox& box : slow)
        if (distanceToBox(run.samples[i].rear, box) < kHurdleReach) v = std::min(v, kHurdleSpeed);
      if (last && run.length() - run.along[i] < kFinalReach) v = std::min(v, kFinalSpeed);
      run.speed[i] = v;
    }
    // Braking ahead of each slow place caps the speed before it.
    const float decel = run.reverse ? kReverseDecel : kForwardDecel;
    for (std::size_t i = run.samples.size(); i-- > 1;) {
      const float ds = run.along[i] - run.along[i - 1];
      run.speed[i - 1] =
          std::min(run.speed[i - 1], std::sqrt(run.speed[i] * run.speed[i] + 2 * decel * ds));
    }
    if (!run.samples.empty()) runs_.push_back(std::move(run));
  }
  run_ = 0;
  segment_ = 0;
  along_ = 0;
  offPath_ = 0;
  coasting_ = false;
}

Vector2 PathFollower::pointAt(const Run& run, float s) const {
  const std::size_t n = run.samples.size();
  if (n == 1 || s >= run.length()) {
    const Vector2 end = run.samples.back().rear;
    Vector2 way = n >= 2 ? normalised(end - run.samples[n - 2].rear)
                         : headingVector(run.samples.back().heading) * (run.reverse ? -1.0f : 1.0f);
    return end + way * std::max(s - run.length(), 0.0f);
  }
  std::size_t i = std::min(segment_, n - 2);
  while (i + 2 < n && run.along[i + 1] < s) ++i;
  const float t = (s - run.along[i]) / std::max(run.along[i + 1] - run.along[i], 1e-6f);
  return Vector2::lerp(run.samples[i].rear, run.samples[i + 1].rear, t);
}

float PathFollower::speedAt(const Run& run, float s) const {
  std::size_t i = std::min(segment_, run.samples.size() - 1);
  while (i + 1 < run.samples.size() && run.along[i + 1] <= s) ++i;
  return run.speed[i];
}

std::vector<PathSample> PathFollower::ahead(float distance) const {
  std::vector<PathSample> out;
  if (run_ >= runs_.size()) return out;
  const Run& run = runs_[run_];
  for (std::size_t i = segment_; i < run.samples.size(); ++i) {
    out.push_back(run.samples[i]);
    if (run.along[i] > along_ + distance) break;
  }
  return out;
}

DrivingInput PathFollower::step(const VehicleState& state, float speedCap) {
  DrivingInput in;
  if (run_ >= runs_.size() || !tuning_) {  // there: hold still until the goal completes the level
    in.handbrake = 1;
    return in;
  }
  const VehicleData& tuning = *tuning_;
  const float wheelbase = tuning.wheelbase;
  const Vector2 forward = normalised(state.forward);
  const Vector2 rear = state.origin - forward * (wheelbase / 2);
  const float v = state.speed;
  const Run& run = runs_[run_];
  const std::size_t n = run.samples.size();

  // Where the rear axle is along the run, looking only some samples on so crossings stay apart.
  float best = 1e30f;
  if (n == 1) {
    along_ = 0;
    best = Vector2::distance(rear, run.samples[0].rear);
  }
  for (std::size_t i = segment_; n >= 2 && i < std::min(segment_ + kSearchWindow, n - 1); ++i) {
    const Vector2 a = run.samples[i].rear, leg = run.samples[i + 1].rear - a;
    const float length = run.along[i + 1] - run.along[i];
    const float s = clamp(Vector2::dot(rear - a, leg) / std::max(length * length, 1e-6f),
                          i == 0 ? -1e6f : 0.0f, i + 2 == n ? 1e6f : 1.0f);
    const float d = Vector2::distance(rear, a + leg * s);
    if (d < best - 1e-4f) {
      best = d;
      segment_ = i;
      along_ = run.along[i] + s * length;
    }
  }
  offPath_ = best;
  const float remaining = run.length() - along_;
  const bool lastRun = run_ + 1 == runs_.size();
  const float tolerance = lastRun ? kGoalTolerance : kCuspTolerance;
  if (remaining < tolerance && std::fabs(v) < kHold) {
    ++run_;
    segment_ = 0;
    along_ = 0;
    coasting_ = false;
    if (run_ >= runs_.size()) in.handbrake = 1;
    return in;
  }

  // Pure pursuit: the arc from the rear axle through a point ahead on the run.
  const float side = run.reverse ? -1.0f : 1.0f;
  const Vector2 moving = forward * side;
  const float lock = tuning.steerLockAt(v);
  const float lookahead = run.reverse ? clamp(1.8f + 0.3f * std::fabs(v), 2.0f, 4.0f)
                                      : clamp(1.8f + 0.35f * std::fabs(v), 2.2f, 8.0f);
  const Vector2 toTarget = pointAt(run, along_ + lookahead) - rear;
  const float lateral = Vector2::dot(toTarget, Vector2{moving.y, -moving.x});
  const float curvature = 2 * lateral / std::max(toTarget.sqrMagnitude(), 0.01f);
  const float wheel = std::atan(wheelbase * curvature) * kRadToDeg * side;
  in.steer = clamp(wheel / std::max(lock, 1.0f), -1.0f, 1.0f);

  // Speeds: the plan's, the stop at the run's end and what is ahead.
  float cruise = speedAt(run, along_);
  planned_ = cruise;
  const Vector2 pathWay = n >= 2 ? normalised(run.samples[std::min(segment_ + 1, n - 1)].rear -
                                              run.samples[std::min(segment_, n - 2)].rear)
                                 : moving;
  if (Vector2::dot(pathWay, moving) < std::cos(kOffHeading * kDegToRad))
    cruise = std::min(cruise, kOffHeadingSpeed);
  const float stopDecel = run.reverse ? kReverseDecel + 0.1f : kForwardDecel - 0.1f;
  const float toStop = std::max(std::sqrt(2 * stopDecel * std::max(remaining, 0.0f)),
                                remaining > tolerance ? kCrawl : 0);
  const float wanted = std::min({cruise, toStop, speedCap});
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
    if (v > kHold) {
      in.brake = 0.6f;  // still rolling forwards: brake to a stop, then it reverses
    } else {
      if (coasting_) {
        // Let go for the stop; pressing again while rolling would hold and pause first.
        if (std::fabs(v) < kHold && remaining > tolerance && wanted > kHold) coasting_ = false;
      } else if (back > kHold && back > wanted + 0.1f) {
        coasting_ = true;
      }
      if (!coasting_ && wanted > 0.05f)
        in.brake = clamp(0.1f + 0.35f * (wanted - back), 0.02f, 1.0f);
    }
  }
  return in;
}

DrivingInput KeyboardHands::press(const DrivingInput& wanted, const VehicleState& state,
                                  const VehicleData& tuning, float seconds) {
  const std::size_t delaySteps =
      static_cast<std::size_t>(std::lround(kReaction / std::max(seconds, 1e-3f)));
  // Where the wheel will be once the keys already decided have been pressed.
  const float lock = tuning.steerLockAt(state.speed);
  float wheel = state.steerAngle;
  for (const DrivingInput& p : pending_)
    wheel = moveTowards(wheel, p.steer * lock, tuning.steerRate() * seconds);
  const float target = wanted.steer * lock;
  constexpr float kBand = 1.5f;  // degrees
  DrivingInput keys;
  if (target > wheel + kBand)
    keys.steer = target >= 0 ? 1.0f : 0.0f;
  else if (target < wheel - kBand)
    keys.steer = target <= 0 ? -1.0f : 0.0f;
  else
    keys.steer = std::fabs(target) > std::fabs(wheel) ? (target > 0 ? 1.0f : -1.0f) : 0.0f;
  keys.throttle = wanted.throttle >= 0.2f ? 1.0f : 0.0f;
  keys.brake = wanted.brake >= (state.speed > kHold ? 0.25f : 0.05f) ? 1.0f : 0.0f;
  keys.handbrake = wanted.handbrake > 0.5f ? 1.0f : 0.0f;
  pending_.push_back(keys);
  while (pending_.size() > delaySteps) {
    pressed_ = pending_.front();
    pending_.pop_front();
  }
  return pressed_;
}

}  // namespace curbside
