// Dubins curves: the shortest way between two poses for a car that only drives forward and
// turns no tighter than a given radius, as up to three pieces of arc and straight.
#pragma once

#include <array>

namespace curbside {

// A pose in the ground plane's own maths frame: x, y (the course's z) and the heading in radians
// counter-clockwise from +x.
struct PlanePose {
  float x = 0, y = 0, theta = 0;
};

// An angle brought into [0, 2*pi).
float mod2pi(float a);
// The smaller turn between two headings, radians.
float angleGap(float a, float b);

struct DubinsPath {
  // Each piece's turn: +1 left (counter-clockwise), 0 straight, -1 right.
  std::array<int, 3> turns{};
  std::array<float, 3> lengths{};  // metres
  float radius = 1;
  float length() const { return lengths[0] + lengths[1] + lengths[2]; }
  // Where the path is `s` metres from its start.
  PlanePose at(const PlanePose& from, float s) const;
};

// Moves a pose `s` metres along an arc of curvature `kappa` (1/m, positive to the left);
// negative `s` goes backwards along the same circle.
PlanePose advance(const PlanePose& from, float kappa, float s);

// Every Dubins word that joins the two poses, shortest first; returns how many were written.
int dubinsPaths(const PlanePose& from, const PlanePose& to, float radius,
                std::array<DubinsPath, 6>& out);

}  // namespace curbside
