// PathFollower: turns a planned path into a player's inputs: pure pursuit from the rear axle for
// the wheel, a speed plan for the curves and stops ahead, and the pedal rules of the vehicle (the
// brake pedal reverses). KeyboardHands presses the same inputs the way a person at a keyboard
// would: keys full on or off, a reaction time behind.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/core/vector.h"
#include "game/gameplay/course_obstacles.h"
#include "game/gameplay/path_planner.h"
#include "game/vehicle/driving_input.h"

namespace curbside {

class VehicleData;

// The vehicle as it stands: its origin and forward on the ground, its speed (negative going
// backwards) and its front wheels' angle (degrees, positive to the right).
struct VehicleState {
  Vector2 origin;
  Vector2 forward{0, 1};
  float speed = 0;
  float steerAngle = 0;
};

class PathFollower {
 public:
  // A fresh path; `slow` are the places to cross at a walking pace.
  void reset(const PlannedPath& path, const VehicleData& tuning,
             const std::vector<ObstacleBox>& slow);
  bool empty() const { return runs_.empty(); }

  // This step's inputs; `speedCap` is what something moving ahead allows (metres per second).
  DrivingInput step(const VehicleState& state, float speedCap);

  // At the end of the last run, standing.
  bool arrived() const { return run_ >= runs_.size(); }
  // How far the rear axle is from the path, metres.
  float offPath() const { return offPath_; }
  // The speed the plan asks for now, before any cap.
  float plannedSpeed() const { return planned_; }
  bool reversing() const { return run_ < runs_.size() && runs_[run_].reverse; }
  // Rear-axle points along the current run from here on, `distance` metres of them.
  std::vector<PathSample> ahead(float distance) const;

 private:
  struct Run {
    std::vector<PathSample> samples;
    std::vector<float> along;  // metres from the run's start
    std::vector<float> speed;  // the most the plan allows at each sample
    bool reverse = false;
    float length() const { return along.back(); }
  };

  static std::vector<float> bends(const Run& run);
  Vector2 pointAt(const Run& run, float s) const;  // past the end: straight on
  float speedAt(const Run& run, float s) const;

  const VehicleData* tuning_ = nullptr;
  std::vector<Run> runs_;
  std::size_t run_ = 0;
  std::size_t segment_ = 0;
  float along_ = 0;
  float offPath_ = 0;
  float planned_ = 0;
  bool coasting_ = false;  // the reverse pedal let go on the way to a stop
};

// Keys for a person at a keyboard: the wheel and the pedals full on or off, pressed a reaction
// time after what they see; the wheel's keys are timed ahead by what is already on its way.
class KeyboardHands {
 public:
  static constexpr float kReaction = 0.15f;  // seconds

  void reset() { pending_.clear(); }
  DrivingInput press(const DrivingInput& wanted, const VehicleState& state,
                     const VehicleData& tuning, float seconds);

 private:
  std::deque<DrivingInput> pending_;  // decided, not yet pressed, one per step
  DrivingInput pressed_;
};

}  // namespace curbside
