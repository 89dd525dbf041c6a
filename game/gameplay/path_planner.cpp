// The hybrid A* search: nodes are poses reached by short arcs at a few steering settings either
// way; a pose's cell of position and heading keeps only its cheapest node; the heuristic is the
// distance to the goal over a grid of the places the rear axle can be, which also tells at once
// when the goal cannot be reached at all.
#include "game/gameplay/path_planner.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>

#include "engine/core/mathf.h"
#include "game/gameplay/planner_space.h"
#include "game/vehicle/vehicle_data.h"

namespace curbside {
namespace {

using planning::Bounds;
using planning::Box;
using planning::DistanceGrid;
using planning::ObstacleMap;
using planning::overlap;
using planning::toBox;

constexpr float kPi = 3.14159265f, kTau = 2 * kPi;
constexpr float kCell = 0.5f;  // search cells and heuristic grid, metres
constexpr int kHeadingBins = 48;
constexpr float kStep = 1.5f;            // metres per arc
constexpr float kCheckSpacing = 0.35f;   // between collision checks along an arc
constexpr float kSampleSpacing = 0.25f;  // between samples of the path handed on
constexpr float kReverseCost = 2.5f;     // per metre, against 1 going forwards
constexpr float kSwitchCost = 3;         // per change of direction
constexpr float kTurnCost = 0.4f;        // per metre on full lock
constexpr float kSoftCost = 1.5f;        // per check touching a cone or a hazard
constexpr float kBoundsPad = 10;
constexpr float kSpotOvershoot = 0.3f;  // past the spot's centre line, so the car crosses it
constexpr float kApproaches[] = {3.5f, 2, 0};
constexpr float kSnapDistance = 0.3f, kSnapAngle = 8 * kDegToRad;
constexpr float kShotStretch = 1.3f, kShotSlack = 8;
constexpr int kFarShotEvery = 8;    // expansions between Dubins shots far from the goal
constexpr float kNearShot = 15;     // metres of heuristic within which every node tries one
constexpr float kGreed = 1.5f;      // the heuristic weighed up: fewer steps, slightly longer ways
constexpr float kFreeAfter = 0.5f;  // metres an arc may take to come clear of a bump
constexpr int kUnparkMoves = 16;
constexpr float kUnparkStep = 0.05f, kUnparkReach = 3;  // metres
constexpr int kHemmedIn = 4;                            // of the ten long moves blocked
constexpr float kShortStep = 0.3f;  // metres, the shortest move in a tight place
constexpr int kNearShotEvery = 3;
constexpr int kWordsTried = 2;  // the shortest words of each goal and way only

struct Node {
  PlanePose pose;
  float g = 0;
  int parent = -1;
  float kappa = 0;  // of the arc that reached it
  int dir = 0;      // +1 forwards, -1 backwards, 0 at a root
  float length = kStep;
  int goal = -1;  // searching from the goal: the goal way this root stands for
};

PlanePose flip(PlanePose p) {
  p.theta = mod2pi(p.theta + kPi);
  return p;
}

// A piece of the plan driven one way: an arc (a straight at no curvature) or a Dubins word.
struct Piece {
  PlanePose from;
  int dir = 1;  // +1 forwards, -1 backwards
  float kappa = 0, length = 0;
  bool isWord = false;
  // Driven backwards, the word is the curve planned with both headings turned about.
  DubinsPath word;

  float total() const { return isWord ? word.length() : length; }
  // The pose `s` metres along and the vehicle's curvature there (maths frame: the heading's
  // change per metre of signed travel).
  PlanePose at(float s, float& curvature) const {
    if (!isWord) {
      curvature = kappa;
      return advance(from, kappa, dir * s);
    }
    float left = s;
    curvature = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      if ((word.lengths[i] > 0 && left <= word.lengths[i]) || i == 2) {
        curvature = word.turns[i] / word.radius;
        break;
      }
      left -= word.lengths[i];
    }
    if (dir > 0) return word.at(from, s);
    curvature = -curvature;
    return flip(word.at(flip(from), s));
  }
};

Piece arc(const PlanePose& from, int dir, float kappa, float length) {
  Piece p;
  p.from = from;
  p.dir = dir;
  p.kappa = kappa;
  p.length = length;
  return p;
}

class Search {
 public:
  Search(const LevelCourse& course, const std::vector<ObstacleBox>& solid,
         const PlannerVehicle& vehicle, const GroundPose& from, const PlannerOptions& options)
      : course_(course), vehicle_(vehicle), options_(options) {
    hu_ = vehicle.length / 2 + options.margin;
    hv_ = vehicle.width / 2 + options.margin;
    kappa_ = 1 / vehicle.minRadius();
    start_ = rearOf(from.at, toTheta(from.heading));
    bounds_.add({start_.pose.x, start_.pose.y});
    bounds_.add(course.goalPose.at);
    for (const ObstacleBox& o : solid) {
      Vector2 c[4];
      o.corners(c);
      for (Vector2 p : c) bounds_.add(p);
    }
    bounds_.min = bounds_.min - Vector2{kBoundsPad, kBoundsPad};
    bounds_.max = bounds_.max + Vector2{kBoundsPad, kBoundsPad};
    map_ = std::make_unique<ObstacleMap>(solid, softObstacles(course), bounds_);
    makeGoals();
    // Searching from the goal, the tight part is near the root, where the search is thorough,
    // and the open road near the target, where shots go through.
    fromGoal_ = options.fromGoal;
    std::vector<Vector2> seeds;
    if (fromGoal_) {
      targets_ = {GoalPose{start_.pose, false, 0}};
      seeds.push_back({start_.pose.x, start_.pose.y});
    } else {
      targets_ = goals_;
      for (const GoalPose& g : goals_) {
        seeds.push_back({g.rear.x, g.rear.y});
        const PlanePose pre = preGoal(g);
        seeds.push_back({pre.x, pre.y});
      }
    }
    grid_ = std::make_unique<DistanceGrid>(solid, bounds_, kCell, vehicle.width / 2, seeds);
    solid_ = &solid;
  }

  static bool samePose(const PlanePose& a, const PlanePose& b) {
    return std::hypot(a.x - b.x, a.y - b.y) < 1e-3f && angleGap(a.theta, b.theta) < 1e-3f;
  }

  // Out of a goal with no room for a straight (a kerbside slot): the way a driver pulls out,
  // at full lock forwards towards one side and backwards away from it, each move as far as
  // there is room; every stop is a node the search goes on from.
  template <class Open>
  void unpark(int root, Open& open) {
    for (float side : {1.0f, -1.0f}) {
      for (int first : {1, -1}) {
        int parent = root;
        PlanePose p = nodes_[static_cast<std::size_t>(root)].pose;
        float g = nodes_[static_cast<std::size_t>(root)].g;
        int dir = first;
        for (int move = 0; move < kUnparkMoves; ++move, dir = -dir) {
          const float kappa = (dir > 0 ? side : -side) * kappa_;
          float length = 0;
          while (length + kUnparkStep <= kUnparkReach &&
                 clear(advance(p, kappa, dir * (length + kUnparkStep))))
            length += kUnparkStep;
          if (length < 2 * kUnparkStep) break;
          p = advance(p, kappa, dir * length);
          p.theta = mod2pi(p.theta);
          g += length * searchCost(dir) + kSwitchCost;
          nodes_.push_back({p, g, parent, kappa, dir, length, root});
          parent = static_cast<int>(nodes_.size() - 1);
          const float h = grid_->at(p.x, p.y);
          if (h < DistanceGrid::kUnreached) open.push({g + kGreed * h, parent});
        }
      }
    }
  }

  // Whether every way into the goal is hemmed in, as a kerbside slot is: best searched from there.
  bool goalHemmedIn() const {
    for (const GoalPose& g : goals_) {
      int blocked = 0;
      for (int dir : {1, -1})
        for (float steer : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
          float cost = 0;
          if (!check(arc(preGoal(g), dir, steer * kappa_, kStep), true, false, cost)) ++blocked;
        }
      if (blocked < kHemmedIn) return false;
    }
    return true;
  }

  PlanResult run() {
    PlanResult result;
    if (goals_.empty()) {
      result.why = "the goal has no room for the vehicle";
      return result;
    }
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    if (fromGoal_) {
      for (std::size_t i = 0; i < goals_.size(); ++i) {
        const GoalPose& g = goals_[i];
        const PlanePose pre = preGoal(g);
        Node root{pre, g.approach * realCost(g.reverse ? -1 : 1), -1, 0, 0, 0, static_cast<int>(i)};
        nodes_.push_back(root);
        open.push({root.g + kGreed * grid_->at(pre.x, pre.y), static_cast<int>(i)});
      }
      for (std::size_t i = 0; i < goals_.size(); ++i)
        if (goals_[i].approach == 0 &&
            (i == 0 || goals_[i - 1].approach > 0 || !samePose(goals_[i - 1].rear, goals_[i].rear)))
          unpark(static_cast<int>(i), open);
    } else {
      nodes_.push_back({start_.pose, 0, -1, 0, 0});
      open.push({kGreed * grid_->at(start_.pose.x, start_.pose.y), 0});
    }
    if (open.top().first >= DistanceGrid::kUnreached) {
      result.why = "no way through from the start to the goal";
      return result;
    }
    const bool startBlocked = !fromGoal_ && !clear(start_.pose);
    int& expansions = expansions_;
    while (!open.empty() && expansions < options_.maxExpansions) {
      const int id = open.top().second;
      open.pop();
      const Node node = nodes_[static_cast<std::size_t>(id)];
      const auto k = key(node.pose, node.length < kStep);
      if (closed_.count(k)) continue;
      closed_.insert({k, true});
      ++expansions;
      const float h = grid_->at(node.pose.x, node.pose.y);
      if (expansions % (h < kNearShot ? kNearShotEvery : kFarShotEvery) == 1) {
        if (finish(id, h, result)) {
          result.expansions = expansions;
          return result;
        }
      }
      int blocked = 0;
      auto expand = [&](int dir, float steer, float length, bool tight) {
        const float kappa = steer * kappa_;
        float cost = 0;
        const Piece step = arc(node.pose, dir, kappa, length);
        // From a start against something (after a bump), an arc that is clear once it has moved
        // a little away: pressing on into the thing stays blocked.
        if (node.parent < 0 && startBlocked) {
          float k = 0;
          for (float at = kFreeAfter; at < length; at += kCheckSpacing)
            if (!clear(step.at(at, k))) return false;
          if (!clear(step.at(length, k))) return false;
        } else if (!check(step, true, false, cost)) {
          return false;
        }
        float k = 0;
        PlanePose end = step.at(length, k);
        end.theta = mod2pi(end.theta);
        if (!bounds_.contains({end.x, end.y})) return true;
        const float he = grid_->at(end.x, end.y);
        if (he >= DistanceGrid::kUnreached) return true;
        cost += length * (searchCost(dir) + kTurnCost * std::fabs(steer));
        if (node.dir != 0 && node.dir != dir) cost += kSwitchCost;
        const float g = node.g + cost;
        const auto ek = key(end, tight);
        if (closed_.count(ek)) return true;
        auto it = best_.find(ek);
        if (it != best_.end() && it->second <= g) return true;
        best_[ek] = g;
        nodes_.push_back({end, g, id, kappa, dir, length, node.goal});
        open.push({g + kGreed * he, static_cast<int>(nodes_.size() - 1)});
        return true;
      };
      for (int dir : {1, -1})
        for (float steer : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
          if (!expand(dir, steer, kStep, false)) ++blocked;
      // Hemmed in (a slot, a garage): short moves at full lock, as far as there is room.
      if (fromGoal_ && blocked >= kHemmedIn)
        for (int dir : {1, -1})
          for (float steer : {-1.0f, 0.0f, 1.0f})
            for (float length = kStep - kShortStep; length >= kShortStep; length -= kShortStep)
              if (expand(dir, steer, length, true)) break;
    }
    result.expansions = expansions;
    result.why = expansions >= options_.maxExpansions
                     ? "no way found in " + std::to_string(expansions) + " steps of the search"
                 : fromGoal_ ? "every way out of the goal is blocked"
                             : "every way from the start is blocked";
    return result;
  }

 private:
  struct Rear {
    PlanePose pose;
  };
  // From the origin (midway between the axles) to the rear axle.
  Rear rearOf(Vector2 origin, float theta) const {
    const float back = vehicle_.wheelbase / 2;
    return {{origin.x - std::cos(theta) * back, origin.y - std::sin(theta) * back, theta}};
  }
  Box body(const PlanePose& rear, float grow = 0) const {
    const Vector2 u{std::cos(rear.theta), std::sin(rear.theta)};
    const Vector2 c = Vector2{rear.x, rear.y} + u * (vehicle_.wheelbase / 2);
    return {c, u, {-u.y, u.x}, hu_ + grow, hv_ + grow};
  }
  bool clear(const PlanePose& rear) const { return !map_->hits(body(rear)); }

  // A pose's search cell; short moves keep cells of their own, finer, so they can make way
  // where the long ones jump over.
  std::uint64_t key(const PlanePose& p, bool fine = false) const {
    const float cell = fine ? kCell / 2 : kCell;
    const int bins = fine ? kHeadingBins * 2 : kHeadingBins;
    const auto ix = static_cast<std::uint64_t>(std::max(0.0f, (p.x - bounds_.min.x) / cell));
    const auto iy = static_cast<std::uint64_t>(std::max(0.0f, (p.y - bounds_.min.y) / cell));
    const auto it = static_cast<std::uint64_t>(std::lround(mod2pi(p.theta) / kTau * bins) % bins);
    return (fine ? 1ull << 63 : 0) | (ix << 40) | (iy << 16) | it;
  }
  // What a metre costs the real path: going backwards costs more.
  static float realCost(int dir) { return dir < 0 ? kReverseCost : 1; }
  // What a metre driven by the search costs: searching from the goal, the real path runs the
  // other way.
  float searchCost(int dir) const { return realCost(fromGoal_ ? -dir : dir); }

  // Checks the body along a piece, from its start when `fromStart`; false when it meets a solid
  // piece or, unless `soft`, a cone or hazard. Adds what touching those costs.
  bool check(const Piece& piece, bool soft, bool fromStart, float& cost) const {
    const float length = piece.total();
    const int checks = std::max(1, static_cast<int>(std::ceil(length / kCheckSpacing)));
    float k = 0;
    for (int i = fromStart ? 0 : 1; i <= checks; ++i) {
      const PlanePose p = piece.at(length * static_cast<float>(i) / checks, k);
      if (!clear(p)) return false;
      const int touches = map_->softTouches(body(p, -options_.margin));
      if (touches && !soft) return false;
      cost += kSoftCost * static_cast<float>(touches);
    }
    return true;
  }

  PlanePose preGoal(const GoalPose& g) const {
    const float move = g.reverse ? -1.0f : 1.0f;
    return advance(g.rear, 0, -move * g.approach);
  }

  void makeGoals() {
    const GroundPose& bay = course_.goalPose;
    const float theta = toTheta(bay.heading);
    const Vector2 f{std::cos(theta), std::sin(theta)};
    struct Way {
      float theta;  // the vehicle's heading at the end
      bool reverse;
      Vector2 origin;
    };
    std::vector<Way> ways;
    if (course_.goal == GoalKind::park) {
      ways = {{theta, false, bay.at}, {theta, true, bay.at}};
    } else {
      const Vector2 ahead = bay.at + f * kSpotOvershoot, behind = bay.at - f * kSpotOvershoot;
      ways = {{theta, false, ahead},
              {theta, true, behind},
              {mod2pi(theta + kPi), false, behind},
              {mod2pi(theta + kPi), true, ahead}};
    }
    for (const Way& w : ways) {
      const PlanePose rear = rearOf(w.origin, w.theta).pose;
      if (!clear(rear)) continue;
      for (float approach : kApproaches) {
        GoalPose g{rear, w.reverse, approach};
        float cost = 0;
        if (approach > 0 &&
            !check(arc(preGoal(g), w.reverse ? -1 : 1, 0, approach), false, true, cost))
          continue;
        goals_.push_back(g);
        break;
      }
    }
  }
  // Tries to finish from a node: a snap onto a goal's straight when it is already there, or a
  // Dubins word either way into one.
  bool finish(int id, float h, PlanResult& result) {
    const Node& node = nodes_[static_cast<std::size_t>(id)];
    struct Option {
      float cost;
      Piece piece;
      const GoalPose* goal;
      bool snap;
    };
    std::vector<Option> options;
    for (const GoalPose& g : targets_) {
      const PlanePose pre = preGoal(g);
      const int goalDir = g.reverse ? -1 : 1;
      const float finalCost = g.approach * realCost(g.reverse ? -1 : 1);
      if (std::hypot(pre.x - node.pose.x, pre.y - node.pose.y) < kSnapDistance &&
          angleGap(pre.theta, node.pose.theta) < kSnapAngle) {
        options.push_back({finalCost, {}, &g, true});
        continue;
      }
      for (int dir : {1, -1}) {
        std::array<DubinsPath, 6> words;
        const int n = dir > 0
                          ? dubinsPaths(node.pose, pre, vehicle_.minRadius(), words)
                          : dubinsPaths(flip(node.pose), flip(pre), vehicle_.minRadius(), words);
        for (int i = 0; i < std::min(n, kWordsTried); ++i) {
          float cost = words[static_cast<std::size_t>(i)].length() * searchCost(dir) + finalCost;
          if (node.dir != 0 && node.dir != dir) cost += kSwitchCost;
          if (dir != goalDir && g.approach > 0) cost += kSwitchCost;
          Piece shot;
          shot.from = node.pose;
          shot.dir = dir;
          shot.isWord = true;
          shot.word = words[static_cast<std::size_t>(i)];
          options.push_back({cost, shot, &g, false});
        }
      }
    }
    std::sort(options.begin(), options.end(),
              [](const Option& a, const Option& b) { return a.cost < b.cost; });
    // Late in a long search, a shot may clip a cone or a hazard rather than find nothing.
    const bool soft = expansions_ > options_.maxExpansions / 4;
    // A shot much dearer than the way round the walls would be is a detour (a long reverse, a
    // loop) that the search can better; late in a long search, it is taken anyway.
    const float dearest = soft ? 1e9f : h * kShotStretch + kShotSlack;
    for (const Option& o : options) {
      if (o.cost > dearest) break;
      float extra = 0;
      if (!o.snap && !check(o.piece, soft, false, extra)) continue;
      build(id, o.snap ? nullptr : &o.piece, *o.goal, result);
      return true;
    }
    return false;
  }

  void build(int last, const Piece* shot, const GoalPose& target, PlanResult& result) const {
    std::vector<Piece> pieces;  // from the root to `last`
    int root = last;
    for (int id = last; nodes_[static_cast<std::size_t>(id)].parent >= 0;
         id = nodes_[static_cast<std::size_t>(id)].parent) {
      const Node& n = nodes_[static_cast<std::size_t>(id)];
      const Node& p = nodes_[static_cast<std::size_t>(n.parent)];
      pieces.push_back(arc(p.pose, n.dir, n.kappa, n.length));
      root = n.parent;
    }
    std::reverse(pieces.begin(), pieces.end());
    if (shot) pieces.push_back(*shot);
    PlannedPath& path = result.path;
    const GoalPose* goal = &target;
    if (fromGoal_) {
      // The search ran from the goal's straight to the start: drive it backwards.
      goal = &goals_[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(root)].goal)];
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) emit(*it, path, true);
    } else {
      for (const Piece& piece : pieces) emit(piece, path, false);
    }
    if (goal->approach > 0)
      emit(arc(preGoal(*goal), goal->reverse ? -1 : 1, 0, goal->approach), path, false);
    if (path.runs.empty()) {  // already there: one still sample
      PathSample s{{goal->rear.x, goal->rear.y}, toHeading(goal->rear.theta), 0, goal->reverse};
      path.runs.push_back({s});
    }
    result.found = true;
  }

  // Samples a piece onto the path; a change of direction starts a run.
  // `backwards` runs it from its end to its start, the other way.
  void emit(const Piece& piece, PlannedPath& path, bool backwards) const {
    const float length = piece.total();
    if (length < 1e-4f) return;
    const bool reverse = backwards ? piece.dir > 0 : piece.dir < 0;
    auto along = [&](float s) { return backwards ? length - s : s; };
    float k = 0;
    if (path.runs.empty() || path.runs.back().back().reverse != reverse) {
      path.runs.emplace_back();
      const PlanePose p = piece.at(along(0), k);
      path.runs.back().push_back({{p.x, p.y}, toHeading(p.theta), -k, reverse});
    }
    std::vector<PathSample>& run = path.runs.back();
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kSampleSpacing)));
    for (int i = 1; i <= steps; ++i) {
      // The game frame turns the other way: positive curvature steers right.
      const PlanePose p = piece.at(along(length * static_cast<float>(i) / steps), k);
      run.push_back({{p.x, p.y}, toHeading(p.theta), -k, reverse});
    }
    path.length += length;
  }

  const LevelCourse& course_;
  PlannerVehicle vehicle_;
  PlannerOptions options_;
  const std::vector<ObstacleBox>* solid_ = nullptr;
  float hu_ = 0, hv_ = 0, kappa_ = 0;
  Rear start_;
  Bounds bounds_;
  std::unique_ptr<ObstacleMap> map_;
  std::unique_ptr<DistanceGrid> grid_;
  std::vector<GoalPose> goals_;
  std::vector<GoalPose> targets_;  // what the search makes for: the goals, or the start
  bool fromGoal_ = false;
  std::vector<Node> nodes_;
  int expansions_ = 0;
  std::unordered_map<std::uint64_t, float> best_;
  std::unordered_map<std::uint64_t, bool> closed_;
};

}  // namespace

float toTheta(float headingDegrees) {
  return mod2pi((90 - headingDegrees) * kDegToRad);
}

float toHeading(float theta) {
  float h = 90 - theta * kRadToDeg;
  h = std::fmod(h, 360.0f);
  if (h > 180) h -= 360;
  if (h <= -180) h += 360;
  return h;
}

PlannerVehicle PlannerVehicle::from(const VehicleData& data, float width, float length) {
  constexpr float kCreep = 0.6f;  // metres per second on the tightest turns
  constexpr float kHeldBack = 0.93f;
  return {data.wheelbase, width, length, data.steerLockAt(kCreep) * kHeldBack};
}

float PlannerVehicle::minRadius() const {
  return wheelbase / std::tan(std::max(steerLock, 5.0f) * kDegToRad);
}

PlanResult planPath(const LevelCourse& course, const std::vector<ObstacleBox>& solid,
                    const PlannerVehicle& vehicle, const GroundPose& from,
                    const PlannerOptions& options) {
  Search search(course, solid, vehicle, from, options);
  return search.run();
}

PlanResult planPath(const LevelCourse& course, const PlannerVehicle& vehicle,
                    const GroundPose& from, const PlannerOptions& options) {
  return planPath(course, staticObstacles(course), vehicle, from, options);
}

PlanResult planWithFallback(const LevelCourse& course, const PlannerVehicle& vehicle,
                            const GroundPose& from) {
  // Hazard patches wear the car down: kept off like walls, unless there is no other way.
  std::vector<ObstacleBox> guarded = staticObstacles(course);
  const std::vector<ObstacleBox> hazards = hazardZones(course);
  const std::size_t solidCount = guarded.size();
  guarded.insert(guarded.end(), hazards.begin(), hazards.end());
  PlanResult result;
  for (bool keepOff : {true, false}) {
    if (!keepOff && hazards.empty()) break;
    std::vector<ObstacleBox> solid = guarded;
    if (!keepOff) solid.resize(solidCount);
    for (float margin : {0.2f, 0.08f, 0.02f}) {
      PlannerOptions options;
      options.margin = margin;
      options.fromGoal = false;
      Search forwards(course, solid, vehicle, from, options);
      // A hemmed-in goal is searched from first; then the other way round.
      const bool hemmedIn = forwards.goalHemmedIn();
      for (bool fromGoal : {hemmedIn, !hemmedIn}) {
        if (!fromGoal) {
          result = forwards.run();
        } else {
          options.fromGoal = true;
          options.maxExpansions = PlannerOptions{}.maxExpansions / 2;
          result = planPath(course, solid, vehicle, from, options);
        }
        if (result.found) return result;
      }
    }
  }
  // Standing in something (a gate's sweep, after a bump): the last try leaves out what the body
  // already overlaps, so it can drive out of it.
  std::vector<ObstacleBox> around;
  const Box body = toBox({from.at, {vehicle.width / 2, vehicle.length / 2}, from.heading});
  for (const ObstacleBox& o : staticObstacles(course))
    if (!overlap(body, toBox(o))) around.push_back(o);
  if (around.size() == solidCount) return result;
  PlannerOptions options;
  options.margin = 0.08f;
  const PlanResult out = planPath(course, around, vehicle, from, options);
  return out.found ? out : result;
}

}  // namespace curbside
