// Collider shapes, their fields, and their registration with the physics world.
#include "engine/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"

namespace curbside {
namespace {

// Hulls grow by their margin; a millimetre keeps them close to their points and GJK robust.
constexpr float kHullMargin = 0.001f;

// NaN fails as well as the infinities, since isfinite rejects it before the comparison. Zero
// passes, so a flat box or a point-sized sphere still counts as a shape.
bool usable(float v) {
  return std::isfinite(v) && v >= 0;
}
// A mirrored object has a negative scale, but sizes need its magnitude: -2 stretches a box as 2
// does. The hull uses the signed scale instead, because its points really do mirror.
Vector3 absolute(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
  if (world_) world_->remove(*this, false);
}

// Without an engine or a PhysicsWorld nothing is registered here, which is why onDisable and the
// destructor test world_ first.
void Collider::onEnable() {
  if (!Engine::exists()) return;
  if (PhysicsWorld* world = Engine::current().findSystem<PhysicsWorld>()) world->add(*this);
}

void Collider::onDisable() {
  if (world_) world_->remove(*this, true);
}

void Collider::reflect(TypeInfo<Collider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("friction", &Collider::friction)
      .field("bounciness", &Collider::bounciness);
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(Vector3 scale, std::string& error) {
  // Recorded before the check, so a rejected size also counts as seen and shapeFieldsChanged()
  // stays false until the field is edited again.
  builtSize_ = size;
  if (!usable(size.x) || !usable(size.y) || !usable(size.z)) {
    error = "size must be finite and not negative";
    return nullptr;
  }
  // Bullet takes half extents: size (2, 1, 4) at scale (1, -3, 0.5) gives (1, 1.5, 1).
  Vector3 half = Vector3::scale(size, absolute(scale)) * 0.5f;
  auto shape = std::make_unique<btBoxShape>(toBullet(half));
  // Bullet keeps the margin inside the box; a thin box gets a thinner one.
  float thinnest = std::min({half.x, half.y, half.z});
  // A half extent of 0.02 caps the margin at 0.01, and a flat box gets 0.
  shape->setMargin(std::min(shape->getMargin(), thinnest * 0.5f));
  return shape;
}

void BoxCollider::reflect(TypeInfo<BoxCollider>& t) {
  t.inherits<Collider>().field("size", &BoxCollider::size);
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(Vector3 scale, std::string& error) {
  builtRadius_ = radius;
  if (!usable(radius)) {
    error = "radius must be finite and not negative";
    return nullptr;
  }
  Vector3 s = absolute(scale);
  // A sphere cannot stretch into an ellipsoid, so the largest axis wins: radius 0.5 at scale (1,
  // 3, 2) becomes 1.5.
  return std::make_unique<btSphereShape>(radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::reflect(TypeInfo<SphereCollider>& t) {
  t.inherits<Collider>().field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(Vector3 scale, std::string& error) {
  builtRadius_ = radius;
  builtHeight_ = height;
  builtDirection_ = direction;
  if (!usable(radius) || !usable(height)) {
    error = "radius and height must be finite and not negative";
    return nullptr;
  }
  Vector3 s = absolute(scale);
  float r, h;
  // Bullet measures a capsule between its cap centres, so the diameter comes off: height 2 and
  // radius 0.5 leave 1. A height below the diameter clamps to 0, which makes a sphere. The radius
  // follows the wider of the two axes across the capsule.
  switch (direction) {
    case CapsuleDirection::x:
      r = radius * std::max(s.y, s.z), h = height * s.x;
      return std::make_unique<btCapsuleShapeX>(r, std::max(0.0f, h - 2 * r));
    case CapsuleDirection::y:
      r = radius * std::max(s.x, s.z), h = height * s.y;
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
    case CapsuleDirection::z:
      r = radius * std::max(s.x, s.y), h = height * s.z;
      return std::make_unique<btCapsuleShapeZ>(r, std::max(0.0f, h - 2 * r));
  }
  // Reached only when direction holds a number outside the enum.
  error = "direction must be 0 (x), 1 (y) or 2 (z)";
  return nullptr;
}

void CapsuleCollider::reflect(TypeInfo<CapsuleCollider>& t) {
  t.inherits<Collider>()
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(Vector3 scale, std::string& error) {
  builtPoints_ = hullPoints();
  if (builtPoints_.empty()) {
    error = "the hull has no points";
    return nullptr;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (std::size_t i = 0; i < builtPoints_.size(); ++i) {
    Vector3 p = builtPoints_[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      error = "point " + std::to_string(i) + " is not finite";
      return nullptr;
    }
    // Passing false puts off the bounds update for each point, so recalcLocalAabb() must run once
    // after the loop.
    hull->addPoint(toBullet(Vector3::scale(p, scale)), false);
  }
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  hull->setMargin(kHullMargin);
  return hull;
}

void MeshCollider::reflect(TypeInfo<MeshCollider>& t) {
  t.inherits<Collider>().field("points", &MeshCollider::points);
}

}  // namespace curbside
