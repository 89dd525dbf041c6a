// Autopilot: drives the level being played the way a player would, through the driving inputs
// only: it closes the objective panel, follows the course's route and parks by the goal's rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/vector.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "game/gameplay/level_table.h"

namespace curbside {

class CourseBuilder;
class VehicleController;
class objectivecontroler;

// Drives and parks the level being played through the same inputs a player uses.
class Autopilot : public EngineSystem {
 public:
  enum class Outcome { driving, completed, failed, timesUp };

  ~Autopilot() override;

  // Off clears the inputs it fed; on starts from wherever the level is.
  void engage(bool on);
  bool engaged() const { return engaged_; }
  // How the level being played has ended so far, from the flow controller's once-only flags.
  Outcome outcome() const;

  void beginFrame() override;
  void fixedStep(double seconds) override;

 private:
  // Legs driven the same way without stopping; the last point is where the origin stops.
  struct Run {
    std::vector<Vector2> points;
    std::vector<float> along;  // distance from the first point to each point
    bool reverse = false;
    float length() const { return along.back(); }
    Vector2 pointAt(float s) const;  // beyond the end: straight on along the last leg
    Vector2 directionAt(std::size_t segment) const;
  };

  bool plan();
  // Adds runs for legs between points, `reverse[i]` for the leg from point i; a fresh run first.
  void appendLegs(const std::vector<Vector2>& points, const std::vector<bool>& reverse);
  // After a stop at the goal too far off its axis or heading: the runs of another approach.
  bool retryApproach(Vector2 origin, Vector2 forward);
  // Engaged away from the start: carry on from the leg nearest to the vehicle.
  void resumeNearest(Vector2 rear);
  void drive(VehicleController& vehicle);
  void stop();
  float plannedSpeed(const Run& run, float refAlong, float remaining, Vector2 origin,
                     float topSpeed) const;

  bool engaged_ = false;
  bool feeding_ = false;  // an automation input is set by us
  Ref<VehicleController> vehicle_;
  Ref<CourseBuilder> builder_;
  std::vector<Ref<objectivecontroler>> panels_;  // of the loaded scene, active or not
  std::int32_t level_ = -1;
  const LevelCourse* course_ = nullptr;
  std::vector<Run> runs_;
  Vector2 stopAt_;   // where the origin stops at the goal
  Vector2 inwards_;  // the way the final approach moves
  bool backIn_ = false;
  int retries_ = 0;
  std::size_t run_ = 0;
  std::size_t segment_ = 0;  // of the current run, where the rear axle is
  float along_ = 0;          // the rear axle's distance along the current run
  bool coasting_ = false;    // the reverse pedal was let go on the way to a stop
  bool started_ = false;     // the vehicle has stood at the course's start
  float waited_ = 0;         // seconds of driving time since the course was planned
};

// Adds the autopilot layer, disengaged; reach it with engine.findSystem<Autopilot>().
Autopilot& installAutopilot(Engine& engine);

}  // namespace curbside
