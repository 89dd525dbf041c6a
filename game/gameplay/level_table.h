// LevelTable: the courses of the gameplay scene as data: for each level its time limit,
// objective, start pose, goal, the pieces placed on the course and the route a driver takes.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/asset.h"

namespace curbside {

class Engine;

// A place on the ground: x and z in metres, heading in degrees clockwise from +z.
struct GroundPose {
  Vector2 at;  // x, z
  float heading = 0;
  Vector3 position(float y = 0) const { return {at.x, y, at.y}; }
  Quaternion rotation() const { return Quaternion::euler(0, heading, 0); }
  Vector3 forward() const;
  Vector3 right() const;
};

enum class GoalKind {
  park,  // stop near the bay's centre, pointing roughly its way
  spot,  // drive into the bay across its centre line and stay while a five-second bar fills
};

enum class PieceKind {
  wall,     // a solid block: kerbs, buildings, barriers
  parked,   // a parked car, solid
  cone,     // a light traffic cone that the vehicle can knock over
  hazard,   // a zone that wears the vehicle down while it stays inside
  hurdle,   // a boom barrier that lifts when the vehicle bumps it
  pickup,   // a token that vanishes with a sound when driven through
  finish,   // a stop line: the vehicle freezes the moment it touches it
  road,     // paving drawn on the ground; nothing to bump into
  traffic,  // a side lane where cars come and go; size.z is its length along the heading
};

// One piece placed on a course: a wall, cone, barrier, token, hazard and so on.
struct CoursePiece {
  PieceKind kind = PieceKind::wall;
  GroundPose pose;
  Vector3 size;  // width (x), height, length (z) before the heading turns it
};

// One waypoint of the route; `reverse` says the leg to it is driven backwards.
struct RoutePoint {
  Vector2 at;
  bool reverse = false;
};

// One level's course: time limit, objective, start, goal, pieces and route.
struct LevelCourse {
  std::int32_t timeLimit = 60;  // whole seconds
  std::string objective;
  GroundPose start;
  GoalKind goal = GoalKind::park;
  GroundPose goalPose;  // the bay's centre and the direction to park in
  std::vector<CoursePiece> pieces;
  // From the start to the last turn before the bay; the final approach to goalPose follows it.
  std::vector<RoutePoint> route;
};

// The courses of all the levels, read from content/levels.
class LevelTable : public Asset {
 public:
  static constexpr std::size_t kMaxFileBytes = 2 * 1024 * 1024;
  static constexpr float kCourseExtent = 500;  // metres from the origin
  static constexpr std::size_t kMaxPieces = 400;

  std::vector<LevelCourse> levels;

  // The course at a zero-based level index, or null past the end of the table.
  const LevelCourse* course(std::int32_t level) const;

  // {"levels": [{"timeLimit": 60, "objective": "...", "start": {"at": [x, z], "heading": 0},
  //   "goal": {"kind": "park", "at": [x, z], "heading": 0},
  //   "pieces": [{"kind": "wall", "at": [x, z], "heading": 0, "size": [w, h, l]}],
  //   "route": [[x, z], {"at": [x, z], "reverse": true}]}]}
  // Null, with "<file>: levels[2].pieces[0].kind: ..." in error, when it does not hold together.
  static std::shared_ptr<LevelTable> fromJson(const nlohmann::json& doc, const std::string& file,
                                              std::string& error);
};

std::span<const char* const> enumNames(GoalKind);
std::span<const char* const> enumNames(PieceKind);

// Reads content/levels/<name>.json for scene files that name a level table.
void installLevelTableAssets(Engine& engine);

}  // namespace curbside
