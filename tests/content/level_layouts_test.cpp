// The real level table: no two levels share a layout once mirrored, turned or moved, and the
// difficulty figures follow the curve the game promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/mathf.h"
#include "game/gameplay/level_table.h"
#include "tests/content/garage_vehicles.h"

namespace curbside {
namespace {

using Key = std::tuple<int, long, long, long, long, long, long>;

std::vector<LevelCourse> realCourses() {
  std::string error;
  auto table = testing::levelTable(CURBSIDE_CONTENT_DIR, error);
  EXPECT_TRUE(table) << error;
  return table ? testing::allCourses(*table) : std::vector<LevelCourse>{};
}

// The course in its goal's own frame, tokens left out, rounded to 0.1 m and a degree; of it and
// its mirror image the smaller, so a move, a turn or a mirror leaves it as it is.
std::vector<Key> layout(const LevelCourse& course) {
  const float r = course.goalPose.heading * kDegToRad;
  auto place = [&](Vector2 at, float heading, int kind, Vector3 size, float mirror) {
    const Vector2 d = at - course.goalPose.at;
    const float x = (d.x * std::cos(r) - d.y * std::sin(r)) * mirror;
    const float z = d.x * std::sin(r) + d.y * std::cos(r);
    const float h =
        std::fmod(std::fmod((heading - course.goalPose.heading) * mirror, 180.0f) + 180, 180.0f);
    auto q = [](float v) { return std::lround(v * 10); };
    return Key{kind, q(x), q(z), std::lround(h) % 180, q(size.x), q(size.y), q(size.z)};
  };
  std::vector<Key> best;
  for (float mirror : {1.0f, -1.0f}) {
    std::vector<Key> keys;
    for (const CoursePiece& p : course.pieces)
      if (p.kind != PieceKind::pickup)
        keys.push_back(place(p.pose.at, p.pose.heading, static_cast<int>(p.kind), p.size, mirror));
    keys.push_back(place(course.start.at, course.start.heading, -1, {}, mirror));
    keys.push_back(place(course.goalPose.at, course.goalPose.heading, -2,
                         {course.goalSize.x, 0, course.goalSize.y}, mirror));
    std::sort(keys.begin(), keys.end());
    if (best.empty() || keys < best) best = keys;
  }
  return best;
}

// The game reads the table from its text, each course when first played; every course so read,
// and every summary read at start, equals the file read whole.
TEST(LevelLayouts, TheTableReadAsTheGameReadsItEqualsTheWholeRead) {
  const std::string file = std::string(CURBSIDE_CONTENT_DIR) + "/levels/courses.json";
  std::ifstream in(file);
  std::string error;
  auto whole = LevelTable::fromJson(nlohmann::json::parse(in, nullptr, false), file, error);
  ASSERT_TRUE(whole) << error;
  std::ifstream textIn(file, std::ios::binary);
  auto split = LevelTable::fromText(
      std::string(std::istreambuf_iterator<char>(textIn), std::istreambuf_iterator<char>()), file,
      error);
  ASSERT_TRUE(split) << error;
  EXPECT_EQ(split->coursesRead(), 0u);  // the file splits, so loading it reads no course
  ASSERT_EQ(split->size(), 200u);
  ASSERT_EQ(split->size(), whole->size());
  for (std::int32_t i = 0; i < 200; ++i) {
    ASSERT_TRUE(split->course(i));
    EXPECT_EQ(*split->course(i), *whole->course(i)) << "level " << i + 1;
    EXPECT_EQ(split->summaries()[static_cast<std::size_t>(i)],
              static_cast<const LevelSummary&>(*whole->course(i)))
        << "level " << i + 1;
  }
}

TEST(LevelLayouts, AMovedTurnedMirroredCopyIsTheSameLayout) {
  const std::vector<LevelCourse> levels = realCourses();
  ASSERT_GT(levels.size(), 12u);
  const LevelCourse& original = levels[12];
  LevelCourse copy = original;
  // Mirror left to right, turn a quarter clockwise, move 40 m: every pose the same way.
  auto transform = [](GroundPose& pose) {
    const Vector2 m{-pose.at.x, pose.at.y};
    pose.at = Vector2{m.y, -m.x} + Vector2{40, -25};
    pose.heading = -pose.heading + 90;
  };
  transform(copy.start);
  transform(copy.goalPose);
  for (CoursePiece& p : copy.pieces) transform(p.pose);
  copy.pieces.push_back(
      {PieceKind::pickup, copy.start, {0.8f, 0.8f, 0.8f}});  // tokens do not count
  EXPECT_EQ(layout(copy), layout(original));
  copy.pieces.front().pose.at.x += 0.5f;
  EXPECT_NE(layout(copy), layout(original));
}

TEST(LevelLayouts, NoTwoLevelsShareALayout) {
  const std::vector<LevelCourse> levels = realCourses();
  ASSERT_EQ(levels.size(), 200u);
  std::map<std::vector<Key>, std::size_t> seen;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    auto [it, fresh] = seen.emplace(layout(levels[i]), i);
    EXPECT_TRUE(fresh) << "level " << i + 1 << " has the layout of level " << it->second + 1;
  }
}

TEST(LevelLayouts, TheDifficultyCurveHolds) {
  const std::vector<LevelCourse> levels = realCourses();
  ASSERT_EQ(levels.size(), 200u);
  EXPECT_GE(levels[0].difficulty.spareWidth, 1.0f);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelCourse& c = levels[i];
    const std::size_t n = i + 1;
    EXPECT_FALSE(c.archetypes.empty()) << "level " << n;
    if (n >= 150) EXPECT_LE(c.difficulty.spareWidth, 0.35f + 1e-4f) << "level " << n;
    // One idea each up to level 20, but for the showcases; then two to four.
    if (n <= 20 && n % 10 != 0) EXPECT_EQ(c.archetypes.size(), 1u) << "level " << n;
    if (n > 20) {
      EXPECT_GE(c.archetypes.size(), 2u) << "level " << n;
      EXPECT_LE(c.archetypes.size(), 4u) << "level " << n;
    }
  }
  // Every archetype appears somewhere.
  for (std::size_t a = 0; a < enumNames(Archetype{}).size(); ++a)
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [&](const LevelCourse& c) {
      return std::count(c.archetypes.begin(), c.archetypes.end(), static_cast<Archetype>(a));
    })) << enumNames(Archetype{})[a];
}

}  // namespace
}  // namespace curbside
