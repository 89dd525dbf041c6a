// The path planner on code-built courses: Dubins words end where they should, plans keep the body
// clear of solid pieces and end by the goal's rule, and a goal walled off is refused.
#include "game/gameplay/path_planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "game/gameplay/course_obstacles.h"
#include "game/gameplay/dubins.h"

namespace curbside {
namespace {

// The largest garage vehicle, about: a delivery van.
const PlannerVehicle kVan{3.3f, 1.8f, 4.55f, 29};

CoursePiece piece(PieceKind kind, Vector2 at, Vector3 size, float heading = 0) {
  CoursePiece p;
  p.kind = kind;
  p.pose = {at, heading};
  p.size = size;
  return p;
}

CoursePiece wall(Vector2 at, float width, float length) {
  return piece(PieceKind::wall, at, {width, 1, length});
}

// A street 10 m wide from z = -5 to z = 60, walled all round.
LevelCourse street(GoalKind goal, GroundPose goalPose) {
  LevelCourse c;
  c.goal = goal;
  c.goalPose = goalPose;
  c.pieces = {wall({-5.25f, 27.5f}, 0.5f, 65), wall({5.25f, 27.5f}, 0.5f, 65),
              wall({0, -5.25f}, 11, 0.5f), wall({0, 60.25f}, 11, 0.5f)};
  return c;
}

Vector2 originOf(const PathSample& s, const PlannerVehicle& v) {
  const float r = s.heading * kDegToRad;
  return s.rear + Vector2{std::sin(r), std::cos(r)} * (v.wheelbase / 2);
}

// True when the body at a sample overlaps a solid piece (checked by its corners and edges).
bool bodyHits(const PathSample& s, const PlannerVehicle& v, const std::vector<ObstacleBox>& solid) {
  ObstacleBox body{originOf(s, v), {v.width / 2, v.length / 2}, s.heading};
  Vector2 corners[4];
  body.corners(corners);
  for (const ObstacleBox& o : solid)
    for (int i = 0; i < 4; ++i)
      for (float t = 0; t <= 1; t += 0.1f)
        if (o.contains(Vector2::lerp(corners[i], corners[(i + 1) % 4], t))) return true;
  return false;
}

float headingGap(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360 - d);
}

TEST(Dubins, EveryWordEndsOnTheGoalPose) {
  const PlanePose from{1, 2, 0.3f};
  for (const PlanePose& to : {PlanePose{10, 4, 2}, PlanePose{-3, 1, 4}, PlanePose{2, 2.5f, 0.3f},
                              PlanePose{0, -8, 1.6f}}) {
    std::array<DubinsPath, 6> words;
    const int n = dubinsPaths(from, to, 4, words);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
      const DubinsPath& w = words[static_cast<std::size_t>(i)];
      const PlanePose end = w.at(from, w.length());
      EXPECT_NEAR(end.x, to.x, 0.05f);
      EXPECT_NEAR(end.y, to.y, 0.05f);
      if (i > 0) EXPECT_GE(w.length(), words[static_cast<std::size_t>(i - 1)].length());
    }
    // Never shorter than the straight line between them.
    EXPECT_GE(words[0].length() + 1e-3f, std::hypot(to.x - from.x, to.y - from.y));
  }
  // Straight ahead is a straight, not a loop.
  std::array<DubinsPath, 6> words;
  const PlanePose ahead{1 + 10 * std::cos(0.3f), 2 + 10 * std::sin(0.3f), 0.3f};
  ASSERT_GT(dubinsPaths(from, ahead, 4, words), 0);
  EXPECT_NEAR(words[0].length(), 10, 1e-3f);
}

TEST(PathPlanner, PlansClearOfSolidPiecesToTheGoalsRule) {
  struct Case {
    const char* name;
    LevelCourse course;
    GroundPose start;
    bool reverses;  // the plan must back up somewhere
  };
  const GroundPose origin{{0, 0}, 0}, aisle{{-18, 3.5f}, 90};
  LevelCourse bay = street(GoalKind::park, {{0, 40}, 0});
  bay.pieces.push_back(piece(PieceKind::parked, {-2.7f, 40}, {1.8f, 1.5f, 4.4f}));
  bay.pieces.push_back(piece(PieceKind::parked, {2.7f, 40}, {1.8f, 1.5f, 4.4f}));
  // Facing back the way the car comes: it turns about or backs in.
  LevelCourse facing = street(GoalKind::park, {{2, 30}, 180});
  // A slot at the kerb 8 m long between two parked cars: backing in on arcs.
  LevelCourse slot = street(GoalKind::park, {{3.8f, 30}, 0});
  slot.pieces.push_back(piece(PieceKind::parked, {3.9f, 23.8f}, {1.8f, 1.5f, 4.4f}));
  slot.pieces.push_back(piece(PieceKind::parked, {3.9f, 36.2f}, {1.8f, 1.5f, 4.4f}));
  // Half a metre to spare at either end: out of it, as into it, takes many short moves.
  LevelCourse tightSlot = street(GoalKind::park, {{3.8f, 30}, 0});
  tightSlot.pieces.push_back(piece(PieceKind::parked, {3.9f, 25.025f}, {1.8f, 1.5f, 4.4f}));
  tightSlot.pieces.push_back(piece(PieceKind::parked, {3.9f, 34.975f}, {1.8f, 1.5f, 4.4f}));
  LevelCourse spot = street(GoalKind::spot, {{0, 45}, 90});
  // A row of bays off a 7 m aisle, walled round, driven along +x from the west.
  auto lot = [](float heading) {
    LevelCourse c;
    c.goal = GoalKind::park;
    c.goalPose = {{0, 9.8f}, heading};
    c.pieces = {wall({0, -0.25f}, 50, 0.5f), wall({0, 13.1f}, 50, 0.5f),
                wall({-25.25f, 6.3f}, 0.5f, 13), wall({25.25f, 6.3f}, 0.5f, 13)};
    for (float x : {-8.4f, -5.6f, -2.8f, 2.8f, 5.6f, 8.4f})
      c.pieces.push_back(piece(PieceKind::parked, {x, 9.8f}, {1.8f, 1.5f, 4.4f}));
    return c;
  };
  // A garage of three walls 3.6 m wide, open to the south, off to the side of the start.
  LevelCourse garage = street(GoalKind::park, {{2.2f, 50}, 0});
  garage.pieces.push_back(wall({0.15f, 50.5f}, 0.3f, 7));
  garage.pieces.push_back(wall({4.25f, 50.5f}, 0.3f, 7));
  // A dead end 8 m wide: the bay is behind the start, facing back the way the car came.
  LevelCourse deadEnd;
  deadEnd.goal = GoalKind::park;
  deadEnd.goalPose = {{2, 5}, 180};
  deadEnd.pieces = {wall({-4.25f, 17.5f}, 0.5f, 45), wall({4.25f, 17.5f}, 0.5f, 45),
                    wall({0, 40.25f}, 9, 0.5f), wall({0, -5.25f}, 9, 0.5f)};
  const Case cases[] = {
      {"bay off an aisle, nose in", lot(0), aisle, false},
      {"bay off an aisle, backed in", lot(180), aisle, true},
      {"garage", garage, origin, false},
      {"dead end", deadEnd, {{0, 20}, 0}, true},
      {"bay between parked cars", bay, origin, false},
      {"bay facing the start", facing, origin, false},
      {"slot at the kerb", slot, origin, true},
      {"tight slot at the kerb", tightSlot, origin, true},
      {"timed spot across the street", spot, origin, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanResult result = planWithFallback(c.course, kVan, c.start);
    ASSERT_TRUE(result.found) << result.why;
    const std::vector<ObstacleBox> solid = staticObstacles(c.course);
    bool reversed = false;
    for (const auto& run : result.path.runs)
      for (const PathSample& s : run) {
        ASSERT_FALSE(bodyHits(s, kVan, solid)) << "at " << s.rear.x << ", " << s.rear.y;
        reversed = reversed || s.reverse;
      }
    if (c.reverses) EXPECT_TRUE(reversed);
    const PathSample& end = result.path.runs.back().back();
    const Vector2 origin = originOf(end, kVan);
    if (c.course.goal == GoalKind::park) {
      EXPECT_LT(Vector2::distance(origin, c.course.goalPose.at), 0.2f);
      EXPECT_LT(headingGap(end.heading, c.course.goalPose.heading), 5.0f);
    } else {
      EXPECT_LT(Vector2::distance(origin, c.course.goalPose.at), 0.5f);
    }
  }
}

TEST(PathPlanner, RefusesAGoalWalledOff) {
  LevelCourse c = street(GoalKind::park, {{0, 40}, 0});
  c.pieces.push_back(wall({0, 20}, 10, 0.5f));
  const PlanResult result = planWithFallback(c, kVan, {{0, 0}, 0});
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.why, "no way through from the start to the goal");
}

// After a bump the car may stand against a wall: the plan still leaves from there.
TEST(PathPlanner, PlansFromAStartAgainstAWall) {
  const LevelCourse c = street(GoalKind::park, {{0, 40}, 0});
  const PlanResult result = planWithFallback(c, kVan, {{4.3f, 10}, 10});
  ASSERT_TRUE(result.found) << result.why;
  EXPECT_LT(Vector2::distance(originOf(result.path.runs.back().back(), kVan), {0, 40}), 0.2f);
  // Standing inside something (a gate's sweep): it drives out of it.
  LevelCourse inside = c;
  inside.pieces.push_back(wall({0, 10}, 4, 4));
  const PlanResult out = planWithFallback(inside, kVan, {{0, 10}, 0});
  ASSERT_TRUE(out.found) << out.why;
}

TEST(CourseObstacles, SolidSoftAndSlowPieces) {
  LevelCourse c;
  c.goalPose = {{0, 40}, 0};
  c.pieces = {wall({0, 0}, 2, 4),
              piece(PieceKind::parked, {5, 5}, {1.8f, 1.5f, 4.4f}, 90),
              piece(PieceKind::hurdle, {0, 20}, {6, 1.1f, 0.15f}),
              piece(PieceKind::finish, {0, 42}, {2.8f, 0.02f, 0.4f}),
              piece(PieceKind::finish, {0, 10}, {2.8f, 0.02f, 0.4f}),
              piece(PieceKind::cone, {1, 1}, {0.4f, 0.7f, 0.4f}),
              piece(PieceKind::hazard, {3, 3}, {3, 0.05f, 3}),
              piece(PieceKind::pickup, {2, 2}, {0.8f, 0.8f, 0.8f})};
  const std::vector<ObstacleBox> solid = staticObstacles(c);
  // The wall, the parked car, the barrier's post and the stop line away from the bay.
  ASSERT_EQ(solid.size(), 4u);
  EXPECT_TRUE(solid[0].contains({0.9f, 1.9f}));
  EXPECT_TRUE(solid[1].contains({7.1f, 5}));  // turned across: 4.4 m along x
  EXPECT_FALSE(solid[1].contains({5, 7.1f}));
  EXPECT_TRUE(solid[2].contains({-3.15f, 20}));
  EXPECT_FALSE(solid[2].contains({0, 20}));  // the boom lifts
  EXPECT_TRUE(solid[3].contains({0, 10}));
  EXPECT_EQ(softObstacles(c).size(), 2u);
  EXPECT_EQ(slowZones(c).size(), 1u);
}

}  // namespace
}  // namespace curbside
