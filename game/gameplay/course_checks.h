// Checks on one course that need its geometry: every piece on the ground, the goal clear of
// solid pieces and the start with room for the largest vehicle.
#pragma once

#include <optional>
#include <string>

#include "game/gameplay/course_obstacles.h"
#include "game/gameplay/level_table.h"

namespace curbside {

// The ground a course stands on: a square this many metres from the origin each way.
constexpr float kGroundHalfSize = 500;

// Whether two rectangles on the ground overlap by more than `slack` metres.
bool boxesOverlap(const ObstacleBox& a, const ObstacleBox& b, float slack = 0);

// The ground a piece covers: lanes (traffic, walkers, crossings) run from their pose along
// the heading; every other piece is centred on its pose.
ObstacleBox pieceFootprint(const CoursePiece& piece);

// "pieces[3]: off the ground ..." or "goal: overlaps pieces[2] (parked)" for the first thing
// wrong with the course, nothing when it holds together.
std::optional<std::string> courseProblem(const LevelCourse& course);

}  // namespace curbside
