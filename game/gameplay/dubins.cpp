// The six Dubins words in closed form, each checked by driving it, since a word whose end
// misses the goal pose by rounding is no use to a planner.
#include "game/gameplay/dubins.h"

#include <algorithm>
#include <cmath>

namespace curbside {
namespace {

// Finds the forward-only paths of arcs and straights between two poses. dubinsPaths rescales the
// problem to a turning radius of 1 with the goal along +x, solves six turn patterns, and scales
// the results back to metres. Each candidate is then replayed through DubinsPath::at, which chains
// calls to advance, and is kept only if it ends at the goal. Distances and curvatures are divided
// by the radius, so it must be above zero.
constexpr float kTau = 6.2831853f;

}  // namespace

// fmod keeps the sign of its input, so -1 stays -1 and needs a full turn added to become about
// 5.283.
float mod2pi(float a) {
  a = std::fmod(a, kTau);
  return a < 0 ? a + kTau : a;
}

float angleGap(float a, float b) {
  const float d = mod2pi(a - b);
  return std::min(d, kTau - d);
}

PlanePose advance(const PlanePose& from, float kappa, float s) {
  PlanePose p;
  // The arc formula divides by kappa, so an almost straight piece is stepped along its heading
  // instead.
  if (std::fabs(kappa) < 1e-6f) {
    p.x = from.x + std::cos(from.theta) * s;
    p.y = from.y + std::sin(from.theta) * s;
    p.theta = from.theta;
    return p;
  }
  // The heading is not wrapped, and angleGap copes with that. From the origin at heading 0, kappa
  // 1 and s = pi/2 lead to (1, 1) facing pi/2.
  p.theta = from.theta + kappa * s;
  p.x = from.x + (std::sin(p.theta) - std::sin(from.theta)) / kappa;
  p.y = from.y - (std::cos(p.theta) - std::cos(from.theta)) / kappa;
  return p;
}

PlanePose DubinsPath::at(const PlanePose& from, float s) const {
  PlanePose p = from;
  // With lengths {2, 3, 1} and s = 4, the first piece uses 2 and the second the other 2. An `s`
  // beyond the total stops at the path's end.
  for (std::size_t i = 0; i < 3 && s > 0; ++i) {
    const float step = std::min(s, lengths[i]);
    if (step <= 0) continue;  // a piece of no length
    p = advance(p, turns[i] / radius, step);
    s -= step;
  }
  return p;
}

int dubinsPaths(const PlanePose& from, const PlanePose& to, float radius,
                std::array<DubinsPath, 6>& out) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float d = std::sqrt(dx * dx + dy * dy) / radius;
  // Two poses at the same spot have no direction between them, so the frame is left unrotated.
  const float th = d > 1e-6f ? mod2pi(std::atan2(dy, dx)) : 0;
  const float a = mod2pi(from.theta - th), b = mod2pi(to.theta - th);
  const float sa = std::sin(a), sb = std::sin(b), ca = std::cos(a), cb = std::cos(b);
  const float cab = std::cos(a - b);

  struct Word {
    std::array<int, 3> turns;
    float t, p, q;
    bool ok;
  };
  std::array<Word, 6> words{};
  {  // LSL
    const float p2 = 2 + d * d - 2 * cab + 2 * d * (sa - sb);
    const float t1 = std::atan2(cb - ca, d + sa - sb);
    words[0] = {{1, 0, 1}, mod2pi(t1 - a), std::sqrt(std::max(p2, 0.0f)), mod2pi(b - t1), p2 >= 0};
  }
  {  // RSR
    const float p2 = 2 + d * d - 2 * cab + 2 * d * (sb - sa);
    const float t1 = std::atan2(ca - cb, d - sa + sb);
    words[1] = {
        {-1, 0, -1}, mod2pi(a - t1), std::sqrt(std::max(p2, 0.0f)), mod2pi(t1 - b), p2 >= 0};
  }
  {  // LSR
    // This is the squared distance between the two turning circles' centres minus 4. Below zero
    // the circles overlap, no straight can cross between them, and the word is dropped.
    const float p2 = -2 + d * d + 2 * cab + 2 * d * (sa + sb);
    const float p = std::sqrt(std::max(p2, 0.0f));
    const float t1 = std::atan2(-ca - cb, d + sa + sb) - std::atan2(-2.0f, p);
    words[2] = {{1, 0, -1}, mod2pi(t1 - a), p, mod2pi(t1 - b), p2 >= 0};
  }
  {  // RSL
    const float p2 = -2 + d * d + 2 * cab - 2 * d * (sa + sb);
    const float p = std::sqrt(std::max(p2, 0.0f));
    const float t1 = std::atan2(ca + cb, d - sa - sb) - std::atan2(2.0f, p);
    words[3] = {{-1, 0, 1}, mod2pi(a - t1), p, mod2pi(b - t1), p2 >= 0};
  }
  {  // RLR
    // Equals 1 - D*D/8, where D is the distance between the outer circles' centres in radii;
    // beyond 4 radii no middle circle can touch both. The clamp keeps acos defined until `ok`
    // rejects the word.
    const float c = (6 - d * d + 2 * cab + 2 * d * (sa - sb)) / 8;
    const float p = mod2pi(kTau - std::acos(std::clamp(c, -1.0f, 1.0f)));
    const float t = mod2pi(a - std::atan2(ca - cb, d - sa + sb) + p / 2);
    words[4] = {{-1, 1, -1}, t, p, mod2pi(a - b - t + p), std::fabs(c) <= 1};
  }
  {  // LRL
    const float c = (6 - d * d + 2 * cab + 2 * d * (sb - sa)) / 8;
    const float p = mod2pi(kTau - std::acos(std::clamp(c, -1.0f, 1.0f)));
    const float t = mod2pi(-a - std::atan2(ca - cb, d + sa - sb) + p / 2);
    words[5] = {{1, -1, 1}, t, p, mod2pi(b - a - t + p), std::fabs(c) <= 1};
  }

  int n = 0;
  // A turn of a hair under a full circle is no turn: rounding must not make a straight a loop.
  auto snap = [](float turn) { return turn > kTau - 1e-3f ? 0.0f : turn; };
  for (Word w : words) {
    if (!w.ok) continue;
    // Only the outer turns are snapped: in the first four words `p` is a straight's length, and a
    // long straight must not become zero.
    w.t = snap(w.t);
    w.q = snap(w.q);
    DubinsPath path;
    path.turns = w.turns;
    path.lengths = {w.t * radius, w.p * radius, w.q * radius};
    path.radius = radius;
    // Asking for 1 m more than the length makes sure rounding cannot stop the replay short of the
    // end.
    const PlanePose end = path.at(from, path.length() + 1);
    if (std::hypot(end.x - to.x, end.y - to.y) > 0.05f || angleGap(end.theta, to.theta) > 0.02f)
      continue;
    out[n++] = path;
  }
  // Only the first n slots were written; the rest hold whatever the caller had there.
  std::sort(out.begin(), out.begin() + n,
            [](const DubinsPath& l, const DubinsPath& r) { return l.length() < r.length(); });
  return n;
}

}  // namespace curbside
