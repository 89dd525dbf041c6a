// PathPlanner: finds a way for a car-like vehicle from a pose to a level's goal over position and
// heading, forwards and in reverse at its steering limits, clear of the course's solid pieces:
// a hybrid A* search over arcs, finished by a Dubins curve driven either way into the goal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/vector.h"
#include "game/gameplay/course_obstacles.h"
#include "game/gameplay/dubins.h"
#include "game/gameplay/level_table.h"

namespace curbside {

class VehicleData;

// What the planner needs of a vehicle. Its body is a box centred on its origin, which lies on
// the ground midway between the axles.
struct PlannerVehicle {
  float wheelbase = 2.6f;
  float width = 1.6f, length = 4;
  float steerLock = 30;  // degrees of front wheel the plan may use

  // The tightest the plan turns: the lock at a creeping speed, with some held back.
  static PlannerVehicle from(const VehicleData& data, float width, float length);
  float minRadius() const;
};

// One sample of a planned path: where the rear axle is and the way the vehicle points (game
// frame: x, z, degrees clockwise from +z), the curvature driven there (1/m, positive to the
// right) and whether it is driven backwards.
struct PathSample {
  Vector2 rear;
  float heading = 0;
  float curvature = 0;
  bool reverse = false;
};

// Pieces driven the same way without stopping, in order; one ends where the next begins.
struct PlannedPath {
  std::vector<std::vector<PathSample>> runs;
  float length = 0;
};

struct PlanResult {
  bool found = false;
  PlannedPath path;
  std::string why;  // when not found
  int expansions = 0;
};

struct PlannerOptions {
  float margin = 0.2f;  // kept clear around the body
  int maxExpansions = 60000;
  // Search from the goal's side to the start, and drive the result the other way: best when
  // the goal is hemmed in, as a kerbside slot is.
  bool fromGoal = false;
};

// The goal's rear-axle poses the plan may end at, with the final straight into each.
struct GoalPose {
  PlanePose rear;        // maths frame
  bool reverse = false;  // the way the car moves on the final straight
  float approach = 0;    // metres of straight before it
};

// From `from` (the vehicle's origin) to the course's goal: a park ends on the bay's centre
// facing its way; a timed spot ends just past its centre line, either way round.
PlanResult planPath(const LevelCourse& course, const PlannerVehicle& vehicle,
                    const GroundPose& from, const PlannerOptions& options = {});

// The same with the obstacles given (the course still gives the goal and the soft pieces).
PlanResult planPath(const LevelCourse& course, const std::vector<ObstacleBox>& solid,
                    const PlannerVehicle& vehicle, const GroundPose& from,
                    const PlannerOptions& options = {});

// Tries the margins from roomy to tight, searching from each end; the first plan found.
PlanResult planWithFallback(const LevelCourse& course, const PlannerVehicle& vehicle,
                            const GroundPose& from);

// The maths frame and the game frame of headings.
float toTheta(float headingDegrees);
float toHeading(float theta);

}  // namespace curbside
