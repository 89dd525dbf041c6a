/*
 * Answers two questions about the ground: whether a box touches an obstacle, and how far a point
 * is from the goal by a way round the solid ones. ObstacleMap files its boxes in coarse buckets,
 * and a hit check first reads a grid of free room, turning to exact box tests only where that room
 * is too small. The room grid and the visit stamps are filled in by const calls, so one map must
 * not be queried from two threads at once. DistanceGrid does its whole flood in the constructor,
 * and later reads are plain lookups.
 */
#include "game/gameplay/planner_space.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace curbside::planning {
namespace {

constexpr float kBucket = 2;                          // metres per bucket of the obstacle lookup
constexpr float kClearCell = 0.25f, kClearReach = 3;  // the room-around grid

}  // namespace

// Separating axis test: two rectangles are apart exactly when their shadows on one of their four
// side directions are apart. Boxes that just touch count as overlapping: half widths of 1 and 1
// with centres 2 apart give 2 > 2, which is false.
bool overlap(const Box& a, const Box& b) {
  const Vector2 d = b.c - a.c;
  const Vector2 axes[4] = {a.u, a.v, b.u, b.v};
  for (const Vector2& n : axes) {
    // Half the length of the box's shadow on n; this relies on u and v being unit vectors.
    const float ra =
        a.hu * std::fabs(Vector2::dot(a.u, n)) + a.hv * std::fabs(Vector2::dot(a.v, n));
    const float rb =
        b.hu * std::fabs(Vector2::dot(b.u, n)) + b.hv * std::fabs(Vector2::dot(b.v, n));
    if (std::fabs(Vector2::dot(d, n)) > ra + rb) return false;
  }
  return true;
}

Box toBox(const ObstacleBox& o) {
  return {o.centre, o.right(), o.forward(), o.halfSize.x, o.halfSize.y};
}

void Bounds::add(Vector2 p) {
  // The default bounds are inside out, so the first point added sets both corners.
  min = {std::min(min.x, p.x), std::min(min.y, p.y)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y)};
}

ObstacleMap::ObstacleMap(const std::vector<ObstacleBox>& solid,
                         const std::vector<ObstacleBox>& soft, const Bounds& bounds)
    : bounds_(bounds) {
  // At least one bucket, even for bounds of no width; 9 m gives ceil(4.5) = 5.
  nx_ = std::max(1, static_cast<int>(std::ceil((bounds.max.x - bounds.min.x) / kBucket)));
  ny_ = std::max(1, static_cast<int>(std::ceil((bounds.max.y - bounds.min.y) / kBucket)));
  solid_.resize(static_cast<std::size_t>(nx_ * ny_));
  soft_.resize(solid_.size());
  for (const ObstacleBox& o : solid) add(toBox(o), solid_);
  for (const ObstacleBox& o : soft) add(toBox(o), soft_);
  // Sized after both loops because solid and soft boxes share one run of ids. Zero means never
  // visited: queries raise query_ before they compare, so the first uses 1.
  stamp_.assign(boxes_.size(), 0);
  softCount_ = soft.size();
  // One more than the number of steps, since the samples sit on both edges: 1 m needs 5, at 0,
  // 0.25, 0.5, 0.75 and 1.
  cx_ = static_cast<int>(std::ceil((bounds.max.x - bounds.min.x) / kClearCell)) + 1;
  cy_ = static_cast<int>(std::ceil((bounds.max.y - bounds.min.y) / kClearCell)) + 1;
  // Minus one marks a cell not worked out yet; real distances are never negative.
  clearance_.assign(static_cast<std::size_t>(cx_ * cy_), -1);
}

// Three discs along the body cover it; when each is clear by the room around its centre, the
// body is, with no box test.
bool ObstacleMap::hits(const Box& car) const {
  // Each disc covers a third of the body's length. The added 0.71 of a cell is half its diagonal,
  // because the room is measured from the cell's centre and not from the disc's. With hu 2 and hv
  // 0.8 the radius is 1.04 + 0.18 = 1.22 m.
  const float r = std::hypot(car.hv, car.hu / 3) + kClearCell * 0.71f;
  bool roomy = true;
  for (float k : {-2.0f / 3, 0.0f, 2.0f / 3})
    if (clearance(car.c + car.u * (k * car.hu)) < r) {
      roomy = false;
      break;
    }
  return !roomy && any(car, solid_) >= 0;
}

void ObstacleMap::add(const Box& b, Buckets& buckets) {
  const int id = static_cast<int>(boxes_.size());
  boxes_.push_back(b);
  // Half extents of the upright rectangle round the turned box: hu 2 and hv 1 at 45 degrees reach
  // 2.12 m both ways. A box may thus be filed in buckets it does not really touch, which costs a
  // test but changes no answer.
  const float ex = b.hu * std::fabs(b.u.x) + b.hv * std::fabs(b.v.x);
  const float ey = b.hu * std::fabs(b.u.y) + b.hv * std::fabs(b.v.y);
  forCells(b.c, ex, ey, [&](int cell) { buckets[static_cast<std::size_t>(cell)].push_back(id); });
}

template <class F>
void ObstacleMap::forCells(Vector2 c, float ex, float ey, F&& f) const {
  // With the span's centre 5 m from the edge and a reach of 1.5, 3.5 / 2 and 6.5 / 2 give buckets
  // 1 to 3. A span wholly past the far edge leaves x0 above x1, and the loops do nothing.
  const int x0 = std::max(0, static_cast<int>((c.x - ex - bounds_.min.x) / kBucket));
  const int x1 = std::min(nx_ - 1, static_cast<int>((c.x + ex - bounds_.min.x) / kBucket));
  const int y0 = std::max(0, static_cast<int>((c.y - ey - bounds_.min.y) / kBucket));
  const int y1 = std::min(ny_ - 1, static_cast<int>((c.y + ey - bounds_.min.y) / kBucket));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) f(y * nx_ + x);
}

// Returns the id of the first overlapping box met, or -1. The search radius is the body's half
// diagonal, which holds at any heading. A fresh query number makes all older stamps stale without
// clearing them.
int ObstacleMap::any(const Box& car, const Buckets& buckets) const {
  const float r = std::hypot(car.hu, car.hv);
  ++query_;
  int found = -1;
  forCells(car.c, r, r, [&](int cell) {
    // forCells cannot be stopped early, so the buckets left after a hit are passed over here.
    if (found >= 0) return;
    for (int id : buckets[static_cast<std::size_t>(cell)]) {
      if (stamp_[static_cast<std::size_t>(id)] == query_) continue;
      stamp_[static_cast<std::size_t>(id)] = query_;
      if (overlap(car, boxes_[static_cast<std::size_t>(id)])) {
        found = id;
        return;
      }
    }
  });
  return found;
}

int ObstacleMap::count(const Box& car, const Buckets& buckets) const {
  const float r = std::hypot(car.hu, car.hv);
  ++query_;
  int n = 0;
  forCells(car.c, r, r, [&](int cell) {
    for (int id : buckets[static_cast<std::size_t>(cell)]) {
      // Here the stamp matters for the result and not just for speed: a soft box filed in three
      // buckets must count once.
      if (stamp_[static_cast<std::size_t>(id)] == query_) continue;
      stamp_[static_cast<std::size_t>(id)] = query_;
      if (overlap(car, boxes_[static_cast<std::size_t>(id)])) ++n;
    }
  });
  return n;
}

// Metres from a cell's centre to the nearest solid box, up to kClearReach; worked out the first
// time the cell is asked for.
float ObstacleMap::clearance(Vector2 p) const {
  const int x = static_cast<int>((p.x - bounds_.min.x) / kClearCell + 0.5f);
  const int y = static_cast<int>((p.y - bounds_.min.y) / kClearCell + 0.5f);
  // No room is claimed outside the grid, which sends hits on to the exact box test.
  if (x < 0 || y < 0 || x >= cx_ || y >= cy_) return 0;
  float& known = clearance_[static_cast<std::size_t>(y * cx_ + x)];
  if (known >= 0) return known;
  const Vector2 c{bounds_.min.x + x * kClearCell, bounds_.min.y + y * kClearCell};
  float nearest = kClearReach;
  ++query_;
  forCells(c, kClearReach, kClearReach, [&](int cell) {
    for (int id : solid_[static_cast<std::size_t>(cell)]) {
      if (stamp_[static_cast<std::size_t>(id)] == query_) continue;
      stamp_[static_cast<std::size_t>(id)] = query_;
      const Box& b = boxes_[static_cast<std::size_t>(id)];
      const Vector2 d = c - b.c;
      // How far the point lies beyond the box's side on each axis, zero when within it. An offset
      // of 3 and 2.5 from a box with half sizes of 1 gives 2 and 1.5, so 2.5 m; a point inside
      // gives 0.
      const float u = std::max(std::fabs(Vector2::dot(d, b.u)) - b.hu, 0.0f);
      const float v = std::max(std::fabs(Vector2::dot(d, b.v)) - b.hv, 0.0f);
      nearest = std::min(nearest, std::hypot(u, v));
    }
  });
  known = nearest;
  return nearest;
}

DistanceGrid::DistanceGrid(const std::vector<ObstacleBox>& solid, const Bounds& bounds, float cell,
                           float clearance, const std::vector<Vector2>& goals)
    : min_(bounds.min), cell_(cell) {
  nx_ = static_cast<int>(std::ceil((bounds.max.x - bounds.min.x) / cell_)) + 1;
  ny_ = static_cast<int>(std::ceil((bounds.max.y - bounds.min.y) / cell_)) + 1;
  const std::size_t n = static_cast<std::size_t>(nx_ * ny_);
  std::vector<char> blocked(n, 0);
  for (const ObstacleBox& o : solid) {
    const Box b = toBox(o);
    // Growing the half sizes keeps the corners square, so a centre lying off a corner by just
    // under the clearance on both axes is blocked too.
    const float hu = b.hu + clearance, hv = b.hv + clearance;
    const float ex = hu * std::fabs(b.u.x) + hv * std::fabs(b.v.x);
    const float ey = hu * std::fabs(b.u.y) + hv * std::fabs(b.v.y);
    const int x0 = std::max(0, cellX(b.c.x - ex)), x1 = std::min(nx_ - 1, cellX(b.c.x + ex) + 1);
    const int y0 = std::max(0, cellY(b.c.y - ey)), y1 = std::min(ny_ - 1, cellY(b.c.y + ey) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Vector2 d = centre(x, y) - b.c;
        if (std::fabs(Vector2::dot(d, b.u)) <= hu && std::fabs(Vector2::dot(d, b.v)) <= hv)
          blocked[static_cast<std::size_t>(y * nx_ + x)] = 1;
      }
  }
  dist_.assign(n, kUnreached);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  for (Vector2 g : goals) {
    // A goal outside the bounds is moved to the nearest edge cell, so the flood has somewhere to
    // start.
    const int x = std::clamp(cellX(g.x), 0, nx_ - 1), y = std::clamp(cellY(g.y), 0, ny_ - 1);
    const int i = y * nx_ + x;
    dist_[static_cast<std::size_t>(i)] = 0;
    blocked[static_cast<std::size_t>(i)] = 0;
    open.push({0, i});
  }
  constexpr int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  constexpr float w[8] = {1, 1, 1, 1, 1.41421f, 1.41421f, 1.41421f, 1.41421f};
  while (!open.empty()) {
    const auto [d, i] = open.top();
    open.pop();
    // A cell is pushed again whenever a shorter way to it turns up; the older, longer entries are
    // dropped here.
    if (d > dist_[static_cast<std::size_t>(i)]) continue;
    const int x = i % nx_, y = i / nx_;
    for (int k = 0; k < 8; ++k) {
      const int qx = x + dx[k], qy = y + dy[k];
      if (qx < 0 || qy < 0 || qx >= nx_ || qy >= ny_) continue;
      const std::size_t q = static_cast<std::size_t>(qy * nx_ + qx);
      if (blocked[q]) continue;
      // Costs are in metres: with 0.5 m cells a straight step adds 0.5 and a diagonal one about
      // 0.71.
      const float nd = d + w[k] * cell_;
      if (nd < dist_[q]) {
        dist_[q] = nd;
        open.push({nd, static_cast<int>(q)});
      }
    }
  }
}

float DistanceGrid::at(float x, float y) const {
  const int cx = cellX(x), cy = cellY(y);
  // Points off the grid read the same as cells the flood never reached.
  if (cx < 0 || cy < 0 || cx >= nx_ || cy >= ny_) return kUnreached;
  return dist_[static_cast<std::size_t>(cy * nx_ + cx)];
}

int DistanceGrid::cellX(float x) const {
  // Rounds to the nearest centre. Floor matters below zero: 0.6 of a cell before the edge gives
  // -1, which at() rejects, where a plain cast would give 0.
  return static_cast<int>(std::floor((x - min_.x) / cell_ + 0.5f));
}
int DistanceGrid::cellY(float y) const {
  return static_cast<int>(std::floor((y - min_.y) / cell_ + 0.5f));
}

}  // namespace curbside::planning
