// The level table: what a course file holds, its defaults, and the errors that name the place.
#include "game/gameplay/level_table.h"

#include <gtest/gtest.h>

#include "game/gameplay/level_timer.h"

namespace curbside {
namespace {

nlohmann::json course(nlohmann::json overrides = nlohmann::json::object()) {
  nlohmann::json c = {{"timeLimit", 60},
                      {"objective", "Park"},
                      {"start", {{"at", {0, 0}}}},
                      {"goal", {{"kind", "park"}, {"at", {0, 40}}, {"heading", 90}}}};
  c.update(overrides);
  return c;
}

TEST(LevelTable, ReadsCoursesWithPieceDefaultsAndBothRouteForms) {
  nlohmann::json doc = {
      {"levels",
       {course({{"pieces",
                 {{{"kind", "cone"}, {"at", {1, 2}}},
                  {{"kind", "wall"}, {"at", {3, 4}}, {"heading", 45}, {"size", {1, 2, 3}}}}},
                {"route", {{0, 10}, {{"at", {5, 20}}, {"reverse", true}}}}}),
        course({{"goal", {{"kind", "spot"}, {"at", {-3, 7}}}}})}}};
  std::string error;
  auto table = LevelTable::fromJson(doc, "courses.json", error);
  ASSERT_TRUE(table) << error;
  ASSERT_EQ(table->levels.size(), 2u);
  const LevelCourse& first = table->levels[0];
  EXPECT_EQ(first.goal, GoalKind::park);
  EXPECT_FLOAT_EQ(first.goalPose.heading, 90);
  ASSERT_EQ(first.pieces.size(), 2u);
  EXPECT_EQ(first.pieces[0].kind, PieceKind::cone);
  EXPECT_FLOAT_EQ(first.pieces[0].size.y, 0.7f);  // a cone's own size when none is given
  EXPECT_FLOAT_EQ(first.pieces[1].size.z, 3);
  ASSERT_EQ(first.route.size(), 2u);
  EXPECT_FALSE(first.route[0].reverse);
  EXPECT_TRUE(first.route[1].reverse);
  EXPECT_FLOAT_EQ(first.route[1].at.y, 20);
  EXPECT_EQ(table->levels[1].goal, GoalKind::spot);
  EXPECT_EQ(table->course(2), nullptr);
  EXPECT_EQ(table->course(-1), nullptr);
}

TEST(LevelTable, ErrorsNameTheFileAndTheFieldPath) {
  struct Case {
    nlohmann::json level;
    std::string error;
  } cases[] = {
      {course({{"timeLimit", 0}}), "courses.json: levels[0].timeLimit: expected a whole number"},
      {course({{"colour", 1}}), "levels[0].colour: unknown field"},
      {course({{"goal", {{"kind", "garage"}, {"at", {0, 0}}}}}),
       "levels[0].goal.kind: expected one of park, spot, found \"garage\""},
      {course({{"start", {{"at", {0, 9000}}}}}), "levels[0].start.at: expected [x, y]"},
      {course(
           {{"pieces", {{{"kind", "cone"}, {"at", {0, 0}}}, {{"kind", "wal"}, {"at", {0, 0}}}}}}),
       "levels[0].pieces[1].kind: expected one of wall,"},
      {course({{"pieces", {{{"kind", "wall"}, {"at", {0, 0}}, {"size", {1, 0, 1}}}}}}),
       "levels[0].pieces[0].size: every side must be above 0"},
      {course({{"route", {{0, 1}, {0, "x"}}}}), "levels[0].route[1]: expected [x, z]"},
      {course({{"objective", ""}}), "levels[0].objective: expected a non-empty string"},
      {course({{"archetypes", {"slalom", "wheelie"}}}),
       "levels[0].archetypes[1]: expected one of forward_bay,"},
      {course({{"difficulty", {{"spareWidth", 1}}}}), "levels[0].difficulty.narrowest: missing"},
      // The geometry, with the level named as players count them.
      {course({{"pieces", {{{"kind", "wall"}, {"at", {499, 0}}, {"size", {4, 1, 1}}}}}}),
       "levels[0].pieces[0]: off the ground: its wall reaches"},
      {course({{"pieces",
                {{{"kind", "cone"}, {"at", {0, 0}}}, {{"kind", "parked"}, {"at", {1.5, 40}}}}}}),
       "levels[0].goal: overlaps pieces[1] (parked) (level 1)"},
      {course({{"pieces", {{{"kind", "kerb"}, {"at", {0.5, 2}}}}}}),
       "levels[0].start: the largest vehicle standing there is inside pieces[0] (kerb)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LevelTable::fromJson({{"levels", {c.level}}}, "courses.json", error));
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
  }
}

TEST(LevelTable, ReadsArchetypesDifficultyGoalSizesAndMovingPieces) {
  nlohmann::json doc = {
      {"levels",
       {course({{"goal", {{"kind", "park"}, {"at", {0, 40}}, {"size", {2.5, 5}}}},
                {"archetypes", {"slalom", "garage"}},
                {"difficulty",
                 {{"spareWidth", 0.35},
                  {"narrowest", 5},
                  {"directionChanges", 2},
                  {"movingObstacles", 1},
                  {"movingSpeed", 1.5},
                  {"trafficDensity", 6}}},
                {"pieces",
                 {{{"kind", "gate_slide"}, {"at", {0, 20}}, {"speed", 2}, {"travel", 3}},
                  // A cone on the bay and a kerb along it are no obstacles.
                  {{"kind", "cone"}, {"at", {0, 40}}},
                  {{"kind", "kerb"}, {"at", {1.4f, 40}}}}}})}}};
  std::string error;
  auto table = LevelTable::fromJson(doc, "courses.json", error);
  ASSERT_TRUE(table) << error;
  const LevelCourse& c = table->levels[0];
  EXPECT_FLOAT_EQ(c.goalSize.x, 2.5f);
  EXPECT_EQ(c.archetypes, (std::vector<Archetype>{Archetype::slalom, Archetype::garage}));
  EXPECT_FLOAT_EQ(c.difficulty.spareWidth, 0.35f);
  EXPECT_EQ(c.difficulty.directionChanges, 2);
  EXPECT_EQ(c.pieces[0].kind, PieceKind::gate_slide);
  EXPECT_FLOAT_EQ(c.pieces[0].travel, 3);
}

TEST(LevelTable, TheTimerTakesItsLimitsFromTheSameFile) {
  nlohmann::json doc = {{"levels", {course({{"timeLimit", 45}}), course({{"timeLimit", 90}})}}};
  std::string error;
  auto times = solaris::fromJson(doc, "courses.json", error);
  ASSERT_TRUE(times) << error;
  EXPECT_EQ(times->levelTimes, (std::vector<std::int32_t>{45, 90}));
  // A broken course is an error for the timer too, not a table with a hole in it.
  doc["levels"][1]["goal"]["kind"] = "garage";
  EXPECT_FALSE(solaris::fromJson(doc, "courses.json", error));
  EXPECT_NE(error.find("levels[1].goal.kind"), std::string::npos) << error;
}

}  // namespace
}  // namespace curbside
