// Geometry checks on a course as it is read.
#include "game/gameplay/course_checks.h"

#include <algorithm>
#include <cmath>

namespace curbside {
namespace {

// Goal and start may touch a piece's edge (a kerb along the bay); only a real overlap counts.
constexpr float kTouching = 0.02f;

bool isLane(PieceKind kind) {
  return kind == PieceKind::traffic || kind == PieceKind::walker || kind == PieceKind::crossing;
}

// Half the extent of `box` projected on the unit `axis`.
float reach(const ObstacleBox& box, Vector2 axis) {
  return std::fabs(Vector2::dot(box.right(), axis)) * box.halfSize.x +
         std::fabs(Vector2::dot(box.forward(), axis)) * box.halfSize.y;
}

std::string name(const CoursePiece& piece) {
  return enumNames(PieceKind{})[static_cast<std::size_t>(piece.kind)];
}

}  // namespace

bool boxesOverlap(const ObstacleBox& a, const ObstacleBox& b, float slack) {
  const Vector2 axes[] = {a.right(), a.forward(), b.right(), b.forward()};
  const Vector2 d = b.centre - a.centre;
  for (Vector2 axis : axes)
    if (std::fabs(Vector2::dot(d, axis)) >= reach(a, axis) + reach(b, axis) - slack) return false;
  return true;
}

ObstacleBox pieceFootprint(const CoursePiece& piece) {
  ObstacleBox box{piece.pose.at, {piece.size.x / 2, piece.size.z / 2}, piece.pose.heading};
  if (isLane(piece.kind)) box.centre = box.centre + box.forward() * (piece.size.z / 2);
  return box;
}

std::optional<std::string> courseProblem(const LevelCourse& course) {
  for (std::size_t i = 0; i < course.pieces.size(); ++i) {
    Vector2 corners[4];
    pieceFootprint(course.pieces[i]).corners(corners);
    for (Vector2 c : corners)
      if (std::max(std::fabs(c.x), std::fabs(c.y)) > kGroundHalfSize)
        return "pieces[" + std::to_string(i) + "]: off the ground: its " + name(course.pieces[i]) +
               " reaches (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
               "), the ground ends " + std::to_string(kGroundHalfSize) + " m from the middle";
  }
  const ObstacleBox goal{course.goalPose.at, course.goalSize / 2, course.goalPose.heading};
  const ObstacleBox start{course.start.at,
                          {LevelTable::kLargestWidth / 2, LevelTable::kLargestLength / 2},
                          course.start.heading};
  for (std::size_t i = 0; i < course.pieces.size(); ++i) {
    // The planner's own view of what is solid, one piece at a time so the error can name it.
    LevelCourse one;
    one.goalPose = course.goalPose;
    one.pieces = {course.pieces[i]};
    for (const ObstacleBox& solid : staticObstacles(one)) {
      const std::string which =
          "pieces[" + std::to_string(i) + "] (" + name(course.pieces[i]) + ")";
      if (boxesOverlap(goal, solid, kTouching)) return "goal: overlaps " + which;
      if (boxesOverlap(start, solid, kTouching))
        return "start: the largest vehicle standing there is inside " + which;
    }
  }
  return std::nullopt;
}

}  // namespace curbside
