// CourseKit: what each kind of course piece is made of, as data (content/levels/kit.json): its
// shape, size, material, collider and, for the moving ones, the prefab that carries their
// components and the figures that set them going.
#pragma once

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/vector.h"
#include "engine/scene/asset.h"
#include "game/gameplay/level_table.h"

namespace curbside {

class Engine;

// The course's own wiring a piece needs beyond its looks.
enum class PieceBehaviour {
  none,    // looks and collider only
  hazard,  // wears the vehicle down; repainted when spent
  hurdle,  // a boom that lifts when bumped
  pickup,  // a token
  finish,  // a stop line
  lane,    // copies of the prefab come on at the start every `every` seconds and drive its length
  turn,    // the prefab turns about its middle at `speed` degrees per second
  slide,   // the prefab slides `travel` metres across and back at `speed` metres per second
  circle,  // the prefab's part goes round the piece's middle at `speed` metres per second
};

enum class PieceShape { box, cylinder, car, cone, none };
enum class PieceCollider { solid, trigger, none };

struct KitEntry {
  PieceShape shape = PieceShape::box;
  std::string material;       // course material asset
  std::string spentMaterial;  // hazards: the look once the bar is empty
  Vector3 size{1, 1, 1};      // when the level table gives none
  PieceCollider collider = PieceCollider::solid;
  float mass = 0;  // above 0: a loose body that can be knocked about
  // The solid's surface: walls let a car slide along, parked cars' bumpers give a little.
  float friction = 0.5f, bounciness = 0;
  std::string prefab;
  PieceBehaviour behaviour = PieceBehaviour::none;
  float speed = 0, travel = 0, every = 0;
};

class CourseKit : public Asset {
 public:
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  static constexpr std::size_t kKinds = 19;
  std::array<KitEntry, kKinds> entries;

  const KitEntry& entry(PieceKind kind) const { return entries[static_cast<std::size_t>(kind)]; }

  // {"pieces": {"wall": {"shape": "box", "material": "course_wall", "size": [1, 1, 1],
  //   "collider": "solid"}, "gate_turn": {"prefab": "CourseGateTurn", "behaviour": "turn",
  //   "speed": 45}, ...}}: every piece kind once. Null with "<file>: pieces.wall.shape: ..." in
  // error otherwise.
  static std::shared_ptr<CourseKit> fromJson(const nlohmann::json& doc, const std::string& file,
                                             std::string& error);
};

// A piece's speed and travel: its own, or the kit's where it gives none.
float pieceSpeed(const CoursePiece& piece, const KitEntry& entry);
float pieceTravel(const CoursePiece& piece, const KitEntry& entry);

// Reads content/levels/<name>.json for scene files that name a course kit.
void installCourseKitAssets(Engine& engine);

}  // namespace curbside
