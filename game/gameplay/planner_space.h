// The planner's view of the ground: boxes on the plane, the bucketed lookup the search checks
// its poses against, and the grid of distances to the goal its heuristic reads.
#pragma once

#include <vector>

#include "engine/core/vector.h"
#include "game/gameplay/course_obstacles.h"

namespace curbside::planning {

// A box on the ground: centre; unit axes: u along hu, v along hv.
struct Box {
  Vector2 c, u, v;
  float hu = 0, hv = 0;
};

bool overlap(const Box& a, const Box& b);
Box toBox(const ObstacleBox& o);

struct Bounds {
  Vector2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  void add(Vector2 p);
  bool contains(Vector2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
  }
};

// The solid and soft boxes, bucketed on a coarse grid so a check looks only at its neighbours.
class ObstacleMap {
 public:
  ObstacleMap(const std::vector<ObstacleBox>& solid, const std::vector<ObstacleBox>& soft,
              const Bounds& bounds);

  bool hits(const Box& car) const;
  int softTouches(const Box& car) const { return softCount_ ? count(car, soft_) : 0; }

 private:
  using Buckets = std::vector<std::vector<int>>;
  void add(const Box& b, Buckets& buckets);
  template <class F>
  void forCells(Vector2 c, float ex, float ey, F&& f) const;
  int any(const Box& car, const Buckets& buckets) const;
  int count(const Box& car, const Buckets& buckets) const;
  float clearance(Vector2 p) const;

  Bounds bounds_;
  int nx_ = 1, ny_ = 1;
  int cx_ = 1, cy_ = 1;
  std::size_t softCount_ = 0;
  mutable std::vector<float> clearance_;
  std::vector<Box> boxes_;
  Buckets solid_, soft_;
  mutable std::vector<unsigned> stamp_;
  mutable unsigned query_ = 0;
};

// Distances to the goal over the cells the rear axle can stand on, by Dijkstra on eight
// neighbours; a cell is blocked when its centre is nearer a solid box than half the body's width.
class DistanceGrid {
 public:
  DistanceGrid(const std::vector<ObstacleBox>& solid, const Bounds& bounds, float cell,
               float clearance, const std::vector<Vector2>& goals);

  static constexpr float kUnreached = 1e9f;
  float at(float x, float y) const;

 private:
  int cellX(float x) const;
  int cellY(float y) const;
  Vector2 centre(int x, int y) const { return {min_.x + x * cell_, min_.y + y * cell_}; }

  Vector2 min_;
  float cell_;
  int nx_ = 1, ny_ = 1;
  std::vector<float> dist_;
};

}  // namespace curbside::planning
