// The course kit: the real one covers every piece kind and agrees with the level table's
// defaults; a broken one names the entry and the field.
#include "game/gameplay/course_kit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace curbside {
namespace {

// Parsing with exceptions turned off makes a missing or malformed file come back as a discarded
// value instead of a throw. Each call reads the file again, so a test may alter its copy without
// affecting another.
nlohmann::json realKit() {
  std::ifstream in(std::string(CURBSIDE_CONTENT_DIR) + "/levels/kit.json");
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(CourseKit, TheRealKitHasEveryKindAtTheTablesOwnSize) {
  std::string error;
  auto kit = CourseKit::fromJson(realKit(), "kit.json", error);
  ASSERT_TRUE(kit) << error;
  // A piece the table gives no size gets the table's default: the kit must say the same.
  nlohmann::json levels = nlohmann::json::array();
  // One index ties three lists together: names[i], course i of the table and kit->entries[i] all
  // mean the same kind, so the kit has to keep its entries in enum order.
  const auto names = enumNames(PieceKind{});
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The piece has a kind and a position but no size, which makes the table fall back to its
    // default.
    nlohmann::json piece = {{"kind", names[i]}, {"at", {200, 200}}};
    levels.push_back({{"timeLimit", 9},
                      {"objective", "x"},
                      {"start", {{"at", {0, 0}}}},
                      {"goal", {{"kind", "park"}, {"at", {0, 40}}}},
                      {"pieces", {piece}}});
  }
  auto table = LevelTable::fromJson({{"levels", levels}}, "courses.json", error);
  // The loop below dereferences the table, so a failed load has to end the test here.
  ASSERT_TRUE(table) << error;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Vector3 fromTable = table->course(static_cast<std::int32_t>(i))->pieces[0].size;
    const Vector3 fromKit = kit->entries[i].size;
    // The comparison is exact, with no tolerance: both sides should hold the same written number.
    EXPECT_TRUE(fromTable.x == fromKit.x && fromTable.y == fromKit.y && fromTable.z == fromKit.z)
        << names[i];
  }
  EXPECT_EQ(kit->entry(PieceKind::gate_turn).behaviour, PieceBehaviour::turn);
  EXPECT_FALSE(kit->entry(PieceKind::crossing).prefab.empty());
}

TEST(CourseKit, ErrorsNameTheEntryAndTheField) {
  struct Case {
    const char* change;
    std::string error;
  } cases[] = {
      {"missing", "kit.json: pieces.kerb: missing"},
      {"unknown", "kit.json: pieces.tree: not a piece kind"},
      {"shape", "kit.json: pieces.kerb.shape: expected one of box, cylinder, car, cone, none"},
      {"prefab", "kit.json: pieces.walker.prefab: missing"},
  };
  for (const Case& c : cases) {
    nlohmann::json kit = realKit();
    const std::string change = c.change;
    if (change == "missing") kit["pieces"].erase("kerb");
    // A copy of a valid entry leaves the unknown name as the one thing wrong with the kit.
    if (change == "unknown") kit["pieces"]["tree"] = kit["pieces"]["wall"];
    if (change == "shape") kit["pieces"]["kerb"]["shape"] = "hexagon";
    if (change == "prefab") kit["pieces"]["walker"].erase("prefab");
    std::string error;
    EXPECT_FALSE(CourseKit::fromJson(kit, "kit.json", error)) << change;
    // A substring search lets the loader put more text around the expected message.
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
  }
}

}  // namespace
}  // namespace curbside
