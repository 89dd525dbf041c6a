// Reading and checking the course kit.
#include "game/gameplay/course_kit.h"

#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"
#include "engine/scene/json_field_reader.h"

namespace curbside {
namespace {

// Builds the table of kit entries, one per piece kind, from the kit's JSON, and lets a piece's own
// speed and travel override the kit's. The loader registered by installCourseKitAssets calls
// fromJson, which checks the set of kinds and passes each node to readEntry. That reads the fields
// one by one, then applies the rules that tie fields together. A failure puts its message in the
// shared error string and ends in a null kit, so callers never receive a half-filled one.
constexpr const char* kBehaviourNames[] = {"none", "hazard", "hurdle", "pickup", "finish",
                                           "lane", "turn",   "slide",  "circle"};
// A name's position is the enum value it stands for, so a new PieceShape needs its name at the
// same index here.
constexpr const char* kShapeNames[] = {"box", "cylinder", "car", "cone", "none"};
constexpr const char* kColliderNames[] = {"solid", "trigger", "none"};

// Finds the name's index in the table and casts it to the enum: "cone" sits at index 3 and becomes
// PieceShape::cone. N comes from the array, so the loop follows the table's length.
template <class E, std::size_t N>
void choice(JsonFieldReader& reader, const char* key, const char* const (&names)[N], E& out) {
  std::string name;
  reader.text(key, name, false);
  // A key that gives no name leaves `out` alone, so the default in KitEntry stands.
  if (!reader.ok() || name.empty()) return;
  std::string known;
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) {
      out = static_cast<E>(i);
      return;
    }
    known += (i ? ", " : "") + std::string(names[i]);
  }
  reader.fail(key, "expected one of " + known + ", found \"" + name + "\"");
}

bool readEntry(const nlohmann::json& node, const std::string& file, const std::string& prefix,
               KitEntry& entry, std::string& error) {
  if (!node.is_object()) {
    // The prefix ends in a dot for joining field names; dropping it turns "pieces.wall." into
    // "pieces.wall".
    error = file + ": " + prefix.substr(0, prefix.size() - 1) + ": expected an object, found " +
            describeJson(node);
    return false;
  }
  JsonFieldReader reader(node, file, prefix, error);
  reader.onlyKnown({"shape", "material", "spentMaterial", "size", "collider", "mass", "friction",
                    "bounciness", "prefab", "behaviour", "speed", "travel", "every"});
  choice(reader, "shape", kShapeNames, entry.shape);
  // Shape has to be read before this line, because only a piece with shape "none" may go without a
  // material.
  reader.text("material", entry.material, entry.shape != PieceShape::none);
  reader.text("spentMaterial", entry.spentMaterial, false);
  reader.vector("size", entry.size, 100);
  choice(reader, "collider", kColliderNames, entry.collider);
  reader.number("mass", entry.mass, 0, 10000, false);
  reader.number("friction", entry.friction, 0, 2, false);
  reader.number("bounciness", entry.bounciness, 0, 1, false);
  reader.text("prefab", entry.prefab, false);
  choice(reader, "behaviour", kBehaviourNames, entry.behaviour);
  reader.number("speed", entry.speed, 0, 1000, false);
  reader.number("travel", entry.travel, 0, 100, false);
  reader.number("every", entry.every, 0.1f, 600, false);
  // The checks below weigh fields against each other, so they run only when every field has read
  // cleanly.
  if (!reader.ok()) return false;
  if (entry.size.x <= 0 || entry.size.y <= 0 || entry.size.z <= 0)
    return reader.fail("size", "every side must be above 0");
  const bool moving =
      entry.behaviour == PieceBehaviour::lane || entry.behaviour == PieceBehaviour::turn ||
      entry.behaviour == PieceBehaviour::slide || entry.behaviour == PieceBehaviour::circle;
  if (moving && entry.prefab.empty())
    return reader.fail("prefab", "missing (a moving piece is a prefab carrying its motion)");
  // `every` starts at 0, below the smallest value asked of the reader, so 0 here means the key was
  // left out.
  if (entry.behaviour == PieceBehaviour::lane && entry.every <= 0)
    return reader.fail("every", "missing (seconds between the copies a lane sends on)");
  if (entry.behaviour == PieceBehaviour::hazard && entry.spentMaterial.empty())
    return reader.fail("spentMaterial", "missing (the look of a spent hazard)");
  return true;
}

}  // namespace

// Zero means "not given": with 45 in the kit, a piece speed of 0 yields 45 and one of 30 yields
// 30. A piece therefore cannot use 0 to stop a kind that moves; pieceTravel follows the same rule.
float pieceSpeed(const CoursePiece& piece, const KitEntry& entry) {
  return piece.speed > 0 ? piece.speed : entry.speed;
}

float pieceTravel(const CoursePiece& piece, const KitEntry& entry) {
  return piece.travel > 0 ? piece.travel : entry.travel;
}

std::shared_ptr<CourseKit> CourseKit::fromJson(const nlohmann::json& doc, const std::string& file,
                                               std::string& error) {
  // Holds only while `circle` is the last enumerator: its value 8 plus 1 must equal the nine
  // names. It checks the count, not the order.
  static_assert(std::size(kBehaviourNames) == static_cast<std::size_t>(PieceBehaviour::circle) + 1);
  // `entries` has kKinds slots and the loop below indexes it by piece kind, so more kinds than
  // slots would write past its end.
  if (enumNames(PieceKind{}).size() != kKinds) {
    error = file + ": the game knows " + std::to_string(enumNames(PieceKind{}).size()) +
            " piece kinds, the kit " + std::to_string(kKinds);
    return nullptr;
  }
  if (!doc.is_object()) {
    error = file + ": expected an object with \"pieces\", found " + describeJson(doc);
    return nullptr;
  }
  JsonFieldReader top(doc, file, "", error);
  top.onlyKnown({"pieces"});
  const nlohmann::json* pieces = top.object("pieces");
  if (!top.ok()) return nullptr;
  auto kit = std::make_shared<CourseKit>();
  std::span<const char* const> names = enumNames(PieceKind{});
  for (auto it = pieces->begin(); it != pieces->end(); ++it) {
    bool known = false;
    // Unknown keys are refused before missing ones are looked for, so a misspelt kind is reported
    // under the name in the file.
    for (const char* n : names) known = known || it.key() == n;
    if (!known) {
      error = file + ": pieces." + it.key() + ": not a piece kind the game knows";
      return nullptr;
    }
  }
  // `i` is both the place in the name list and the slot that CourseKit::entry reaches by casting
  // the kind, so the names must keep the enum's order.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto it = pieces->find(names[i]);
    if (it == pieces->end()) {
      error = file + ": pieces." + names[i] + ": missing (every piece kind needs an entry)";
      return nullptr;
    }
    if (!readEntry(*it, file, top.childPrefix("pieces") + names[i] + ".", kit->entries[i], error))
      return nullptr;
  }
  return kit;
}

void installCourseKitAssets(Engine& engine) {
  setJsonAssetLoader<CourseKit>(engine, "levels", CourseKit::kMaxFileBytes, &CourseKit::fromJson);
}

}  // namespace curbside
