// LevelTable: the courses of the gameplay scene as data: for each level its time limit,
// objective, start pose, goal, the pieces placed on the course, the archetypes it is made of
// with its difficulty figures, and optionally the route a driver takes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/json_spans.h"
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
  bool operator==(const GroundPose&) const = default;
};

enum class GoalKind {
  park,  // stop near the bay's centre, pointing roughly its way
  spot,  // drive into the bay across its centre line and stay while a five-second bar fills
};

enum class PieceKind {
  wall,        // a solid block: kerbs, buildings, barriers
  parked,      // a parked car, solid
  cone,        // a light traffic cone that the vehicle can knock over
  hazard,      // a zone that wears the vehicle down while it stays inside
  hurdle,      // a boom barrier that lifts when the vehicle bumps it
  pickup,      // a token that vanishes with a sound when driven through
  finish,      // a stop line: the vehicle freezes the moment it touches it
  road,        // paving drawn on the ground; nothing to bump into
  traffic,     // a side lane where cars come and go; size.z is its length along the heading
  kerb,        // a low solid edge between road and pavement
  pavement,    // a raised walkway beside the road, drawn only
  paint,       // a painted line on the road
  island,      // the solid round middle of a roundabout
  dock,        // a loading dock's solid platform
  gate_turn,   // a bar turning about its middle, every frame
  gate_slide,  // a block sliding to and fro across its own width
  walker,      // people crossing the road, one after another
  crossing,    // cars crossing the route that halt while the player's vehicle is in their way
  ring,        // a car going round a roundabout, halting the same way; size.x is the ring's width
};

// One piece placed on a course: a wall, cone, barrier, token, hazard and so on.
struct CoursePiece {
  PieceKind kind = PieceKind::wall;
  GroundPose pose;
  Vector3 size;  // width (x), height, length (z) before the heading turns it
  // Moving pieces: metres (or degrees) per second, how far a slider travels and how often a
  // lane sends one on; 0 takes the course kit's own figure.
  float speed = 0;
  float travel = 0;
  float every = 0;  // lanes: seconds between the copies they send on
  bool operator==(const CoursePiece&) const = default;
};

// One waypoint of the route; `reverse` says the leg to it is driven backwards.
struct RoutePoint {
  Vector2 at;
  bool reverse = false;
  bool operator==(const RoutePoint&) const = default;
};

// The ideas a course is made of, as the level generator names them.
enum class Archetype {
  forward_bay,
  reverse_bay,
  parallel,
  angled_bay,
  garage,
  three_point,
  slalom,
  barrier_gates,
  hazard_corridor,
  timed_spot,
  crossing_traffic,
  moving_obstacles,
};

// How hard a course is, as the generator made it: figures for the level list and the curve.
struct CourseDifficulty {
  float spareWidth = 0;               // metres each side of the largest vehicle at the goal
  float narrowest = 0;                // the narrowest corridor on the way, metres
  std::int32_t directionChanges = 0;  // forward to reverse or back, at the least
  std::int32_t movingObstacles = 0;
  float movingSpeed = 0;     // the fastest of them, metres per second
  float trafficDensity = 0;  // crossing cars per minute
  bool operator==(const CourseDifficulty&) const = default;
};

// What start-up needs of every level: the countdown's limit, the loading tip and the start marker.
struct LevelSummary {
  std::int32_t timeLimit = 60;  // whole seconds
  std::string objective;
  GroundPose start;
  bool operator==(const LevelSummary&) const = default;
};

struct LevelCourse : LevelSummary {
  GoalKind goal = GoalKind::park;
  GroundPose goalPose;           // the bay's centre and the direction to park in
  Vector2 goalSize{2.8f, 5.6f};  // the bay's width and length
  std::vector<CoursePiece> pieces;
  std::vector<Archetype> archetypes;
  CourseDifficulty difficulty;
  // From the start to the last turn before the bay; the final approach to goalPose follows it.
  std::vector<RoutePoint> route;
  bool operator==(const LevelCourse&) const = default;
};

// The courses of all the levels, read from content/levels. Loaded from its text, the table reads
// every level's summary at once and each course, with all its checks, when it is first asked for;
// the game only ever builds one course at a time.
class LevelTable : public Asset {
 public:
  static constexpr std::size_t kMaxFileBytes = 2 * 1024 * 1024;
  static constexpr int kMaxDepth = 32;         // of the file's nesting, as for any content file
  static constexpr float kCourseExtent = 500;  // metres from the origin
  static constexpr std::size_t kMaxPieces = 400;
  // The largest vehicle's footprint (the van: width, length), which every course must fit.
  static constexpr float kLargestWidth = 1.8f, kLargestLength = 4.55f;

  std::size_t size() const { return summaries_.size(); }
  // Every level's summary, checked when the table loaded; index i is level i + 1.
  const std::vector<LevelSummary>& summaries() const { return summaries_; }

  // The course at a zero-based level index, or null past the end of the table or when the course
  // does not hold together; that is logged once, as "<file>: levels[2].pieces[0].kind: ...
  // (level 3)".
  const LevelCourse* course(std::int32_t level) const;
  // Why course(level) is null, once it has been asked for; empty otherwise.
  std::string courseError(std::int32_t level) const;
  // Reads and checks every course now (tests and tools): false with the first fault in error.
  bool checkAll(std::string& error) const;
  // How many courses have been read so far, well or not.
  std::size_t coursesRead() const;

  // {"levels": [{"timeLimit": 60, "objective": "...", "start": {"at": [x, z], "heading": 0},
  //   "goal": {"kind": "park", "at": [x, z], "heading": 0, "size": [w, l]},
  //   "pieces": [{"kind": "wall", "at": [x, z], "heading": 0, "size": [w, h, l],
  //               "speed": 1, "travel": 3, "every": 5}],
  //   "archetypes": ["forward_bay"], "difficulty": {"spareWidth": 1, ...},
  //   "route": [[x, z], {"at": [x, z], "reverse": true}]}]}
  // Every course read and checked now: null, with "<file>: levels[2].pieces[0].kind: ...
  // (level 3)" in error, when one does not hold together: also for a piece off the ground, a goal
  // overlapping a solid piece or a start inside one.
  static std::shared_ptr<LevelTable> fromJson(const nlohmann::json& doc, const std::string& file,
                                              std::string& error);
  // The same file as text, as the game loads it: only the summaries read and checked now, each
  // course kept as its text until first asked for. Text that does not split into courses (another
  // shape, a key with an escape) is parsed whole, so it reads as fromJson reads it or is refused
  // saying where; a fault inside a course that splits shows when that course is read.
  static std::shared_ptr<LevelTable> fromText(std::string text, const std::string& file,
                                              std::string& error);

 private:
  struct Slot {
    bool tried = false, logged = false;
    std::optional<LevelCourse> course;
    std::string error;
  };
  enum class Indexed { read, refused, unsplit };
  // Decoded on the first call, under the lock; `log` tells a fault to the log the first time.
  const Slot& slot(std::size_t index, bool log) const;
  Indexed index(std::string& error);

  std::string file_;
  std::string text_;
  std::vector<JsonSpan> spans_;  // each course's text in text_
  std::vector<LevelSummary> summaries_;
  mutable std::mutex mutex_;
  mutable std::vector<Slot> slots_;
};

std::span<const char* const> enumNames(GoalKind);
std::span<const char* const> enumNames(PieceKind);
std::span<const char* const> enumNames(Archetype);

// Reads content/levels/<name>.json for scene files that name a level table.
void installLevelTableAssets(Engine& engine);

}  // namespace curbside
