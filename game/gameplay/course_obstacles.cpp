// The rectangles of a course's pieces, as the path planner sees them.
#include "game/gameplay/course_obstacles.h"

#include <cmath>

#include "engine/core/mathf.h"

namespace curbside {
namespace {

// A stop line this near the goal is the bay's own: the car is meant to stop on it.
constexpr float kOwnStopLineReach = 4;
constexpr float kPostSide = 0.25f;

// The ground's second axis is the course's z, hence size.z in halfSize.y. The box is centred on
// the pose, which suits the kinds passed in here but not lanes, which start at theirs.
ObstacleBox footprint(const CoursePiece& piece) {
  return {piece.pose.at, {piece.size.x / 2, piece.size.z / 2}, piece.pose.heading};
}

}  // namespace

// Heading 0 gives right (1, 0) and forward (0, 1); heading 90 gives right (0, -1) and forward (1,
// 0), a clockwise turn.
Vector2 ObstacleBox::right() const {
  const float r = heading * kDegToRad;
  return {std::cos(r), -std::sin(r)};
}

Vector2 ObstacleBox::forward() const {
  const float r = heading * kDegToRad;
  return {std::sin(r), std::cos(r)};
}

// With centre (0, 0), half size (1, 2) and heading 0 the order is (-1, -2), (1, -2), (1, 2), (-1,
// 2).
void ObstacleBox::corners(Vector2 out[4]) const {
  const Vector2 x = right() * halfSize.x, y = forward() * halfSize.y;
  out[0] = centre - x - y;
  out[1] = centre + x - y;
  out[2] = centre + x + y;
  out[3] = centre - x + y;
}

// Measures the point in the box's own axes, so heading needs no special case; a point on the edge
// counts as inside.
bool ObstacleBox::contains(Vector2 point) const {
  const Vector2 d = point - centre;
  return std::fabs(Vector2::dot(d, right())) <= halfSize.x &&
         std::fabs(Vector2::dot(d, forward())) <= halfSize.y;
}

std::vector<ObstacleBox> staticObstacles(const LevelCourse& course) {
  std::vector<ObstacleBox> boxes;
  for (const CoursePiece& piece : course.pieces) {
    switch (piece.kind) {
      case PieceKind::wall:
      case PieceKind::parked:
      case PieceKind::kerb:
      case PieceKind::island:
      case PieceKind::dock:
        boxes.push_back(footprint(piece));
        break;
      case PieceKind::hurdle: {
        // The post stands just past the boom's hinged end.
        ObstacleBox post = footprint(piece);
        // A boom 4 m wide puts the post's centre 2.15 m to the left of the pose, so the post
        // covers 2.025 to 2.275 m and stays clear of the boom.
        post.centre = post.centre - post.right() * (piece.size.x / 2 + 0.15f);
        post.halfSize = {kPostSide / 2, kPostSide / 2};
        boxes.push_back(post);
        break;
      }
      case PieceKind::finish:
        if (Vector2::distance(piece.pose.at, course.goalPose.at) >
            kOwnStopLineReach + piece.size.x / 2)
          boxes.push_back(footprint(piece));
        break;
      default:
        break;
    }
  }
  return boxes;
}

std::vector<ObstacleBox> softObstacles(const LevelCourse& course) {
  std::vector<ObstacleBox> boxes;
  for (const CoursePiece& piece : course.pieces)
    if (piece.kind == PieceKind::hazard || piece.kind == PieceKind::cone)
      boxes.push_back(footprint(piece));
  return boxes;
}

// A hurdle appears in two lists: its post in staticObstacles and its boom here.
std::vector<ObstacleBox> slowZones(const LevelCourse& course) {
  std::vector<ObstacleBox> boxes;
  for (const CoursePiece& piece : course.pieces)
    if (piece.kind == PieceKind::hurdle) boxes.push_back(footprint(piece));
  return boxes;
}

}  // namespace curbside
