// Quaternion maths; the Euler decomposition matches the composition yaw * pitch * roll.
#include "engine/core/quaternion.h"

#include <cmath>

namespace curbside {
namespace {

// Builds, compares, blends and takes apart rotations held as quaternions. euler composes three
// angleAxis turns, and eulerAngles undoes that by reading rotation matrix entries and wrapping the
// angles. lookRotation works out three perpendicular axes and leaves the conversion to fromBasis,
// while slerp and rotateTowards both end in slerpUnclamped. Angles go in and out in degrees and
// become radians only around the trigonometry. Input too short to have a direction mostly yields
// the identity.
float wrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // fmod of a tiny negative number can round up to exactly 360.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

Quaternion fromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  // Columns of the rotation matrix are the rotated x, y and z axes.
  float m00 = right.x, m01 = up.x, m02 = forward.x;
  float m10 = right.y, m11 = up.y, m12 = forward.y;
  float m20 = right.z, m21 = up.z, m22 = forward.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves first for a component that is large enough to divide by; s is four times
  // that component. The identity has trace 3, so s is 4 and w is 1. A half turn about y has trace
  // -1 and w 0, so it takes the m11 branch, where s is again 4 and y is 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

}  // namespace

Quaternion Quaternion::euler(Vector3 degrees) {
  return angleAxis(degrees.y, Vector3::up()) * angleAxis(degrees.x, Vector3::right()) *
         angleAxis(degrees.z, Vector3::forward());
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  // A quaternion holds the half angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::cross(up, f).normalized();
  if (r == Vector3::zero()) {
    // Forward is parallel to up: any right-angle axis keeps the result defined.
    r = Vector3::cross(std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3::forward(), f).normalized();
  }
  // Up is rebuilt from the other two axes, so the three are perpendicular even when the given up
  // leans towards forward.
  Vector3 u = Vector3::cross(f, r);
  return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::dot(a, b);
  if (d > 1.0f - 1e-6f) return identity();
  // Opposite vectors have a zero cross product and 1 + d near zero, so the general formula has no
  // axis. Any perpendicular axis will do for a half turn: one from right, or from up when a lies
  // along x.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::cross(a, b);
  // The cross product has length sin and w is 1 + cos, which normalizes to the half angle without
  // any trigonometry.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. The cutoff below
  // keeps acos away from values rounded above 1, and makes angles under about 0.16 degrees count
  // as 0.
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  if (d > 1.0f - 1e-6f) return 0.0f;
  return 2.0f * std::acos(d) * kRadToDeg;
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
  t = clamp01(t);
  float sign = dot(a, b) < 0 ? -1.0f : 1.0f;
  Quaternion q{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t,
               a.z + (b.z * sign - a.z) * t, a.w + (b.w * sign - a.w) * t};
  return q.normalized();
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
  return slerpUnclamped(a, b, clamp01(t));
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.normalized();
  b = b.normalized();
  float d = dot(a, b);
  // Negating b leaves its rotation unchanged but puts it on the near side of a, so the blend takes
  // the shorter way.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close together, sinTheta nears zero and the division below loses precision. The limit is about
  // 3.6 degrees of rotation, where a normalized straight blend is nearly the same.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float sinTheta = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float between = angle(from, to);
  // Besides finishing the turn, this avoids dividing by zero below.
  if (between == 0.0f) return to;
  // 30 of 90 degrees gives a fraction of 1/3. The cap at 1 prevents overshoot, but a negative
  // maxDegrees turns away from the target.
  return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / between));
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  // Matrix entries of yaw * pitch * roll; see fromBasis for the layout.
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  // m12 is minus the sine of pitch; rounding could take it just past 1, where asin gives NaN.
  float sinPitch = clamp(-m12, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  // Within about 0.26 degrees of vertical, the entries used here shrink towards zero and no longer
  // fix yaw and roll.
  if (std::fabs(sinPitch) < 0.99999f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: yaw and roll share one axis, so roll takes none of it.
    yaw = std::atan2(-m20, m00);
    roll = 0.0f;
  }
  // asin gives -90 to 90, so a pitch of -30 comes out as 330.
  return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg),
          wrapDegrees(roll * kRadToDeg)};
}

Quaternion Quaternion::inverse() const {
  float n = dot(*this, *this);
  // n is the squared length here, so dividing the conjugate by it also inverts quaternions that
  // are not unit length.
  if (n < 1e-12f) return identity();
  return {-x / n, -y / n, -z / n, w / n};
}

Quaternion Quaternion::normalized() const {
  float n = std::sqrt(dot(*this, *this));
  if (n < 1e-12f) return identity();
  return {x / n, y / n, z / n, w / n};
}

std::ostream& operator<<(std::ostream& out, Quaternion q) {
  return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace curbside
