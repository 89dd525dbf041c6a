// The planner's view of a course: the ground-plane rectangles a vehicle must keep clear of, and
// the ones it had better keep off but may cross when there is no other way.
#pragma once

#include <vector>

#include "engine/core/vector.h"
#include "game/gameplay/level_table.h"

namespace curbside {

// A rectangle on the ground: x and z in metres, heading in degrees clockwise from +z like
// GroundPose; halfSize.x lies across the heading, halfSize.y along it.
struct ObstacleBox {
  Vector2 centre;
  Vector2 halfSize;
  float heading = 0;

  Vector2 right() const;    // the local x axis on the ground
  Vector2 forward() const;  // the local y axis on the ground
  // The four corners, counter-clockwise seen from above (x right, z up).
  void corners(Vector2 out[4]) const;
  bool contains(Vector2 point) const;
};

// Solid and still: walls, parked cars, barrier posts, stop lines away from the goal (touching one
// freezes the vehicle). Barrier booms lift when nudged, so they are left out; so are moving things
// (traffic, walkers, gates), which a driver watches for on the way.
std::vector<ObstacleBox> staticObstacles(const LevelCourse& course);

// Passable at a price: hazard patches wear the vehicle down, cones get knocked over.
std::vector<ObstacleBox> softObstacles(const LevelCourse& course);

// Where to drive at a walking pace: barrier booms, which lift about a second after the bump.
std::vector<ObstacleBox> slowZones(const LevelCourse& course);

}  // namespace curbside
