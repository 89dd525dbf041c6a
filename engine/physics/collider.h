// Colliders, the shapes that objects collide and overlap with: box, sphere, capsule, convex hull.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

class btCollisionObject;
class btCollisionShape;

namespace curbside {

class PhysicsWorld;
class Rigidbody;

// A shape on an object. With a Rigidbody on the object or on a parent, it is part of that body;
// without one it is static and follows its transform. A trigger reports overlaps and never
// pushes. Every field is read at each physics step, so a change takes effect at the next one.
// Sizes scale with the object's world scale.
class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  // The shape's centre in the object's local axes.
  Vector3 center;
  // The surface: how much it grips what slides on it (0 slides freely) and how much of the speed
  // into it comes back out (0 stops dead, 1 bounces back whole). Two surfaces in contact take the
  // product of theirs. A body's solid parts act as one surface: the lowest friction and the
  // highest bounciness among them. A static collider reads these when it joins the simulation,
  // a body at every step.
  float friction = 0.5f;
  float bounciness = 0;

  Collider();
  ~Collider() override;

  // The body this collider is part of as of the last physics step; null while static.
  Rigidbody* attachedRigidbody() const { return body_; }

  // The Bullet side once a step has built it. The shape's user pointer is this collider; so is
  // the object's, which is null for a solid part of a body (that lives in the body's shape).
  // Triggers live in a collision-only world of their own, not in the dynamics world.
  btCollisionShape* bulletShape() const { return shape_.get(); }
  btCollisionObject* bulletObject() const { return object_.get(); }

  void onEnable() override;
  void onDisable() override;

  static void reflect(TypeInfo<Collider>& t);

 protected:
  // The shape at a world scale, remembering the fields it was made from; null with a reason
  // when the fields make none.
  virtual std::unique_ptr<btCollisionShape> buildShape(Vector3 scale, std::string& error) = 0;
  // True when a field differs from those of the last build.
  virtual bool shapeFieldsChanged() const = 0;
  // The shape's fields, where they are a few plain bytes compared bit for bit: the physics step
  // compares them itself, without a call. Empty where shapeFieldsChanged() must decide.
  virtual std::span<const std::byte> shapeFieldBytes() const { return {}; }

 private:
  friend class PhysicsWorld;
  friend class ContactTracker;

  PhysicsWorld* world_ = nullptr;  // while registered
  Rigidbody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;
  std::unique_ptr<btCollisionObject> twin_;  // a static solid's copy among the triggers
  std::size_t slot_ = 0;                     // index in the world's list
  bool attached_ = false;  // placed in the simulation, as a static object or a body's part
  bool needsAttach_ = true;
  bool shapeFailed_ = false;
  bool poseFailed_ = false;
  // What the Bullet side was built from: the chain of transforms up to the body (or the root),
  // the pose of the centre along it, the world scale, and the trigger flag.
  std::uintptr_t builtChain_ = 0;
  Vector3 builtPosition_, builtScale_;
  Quaternion builtRotation_;
  bool builtTrigger_ = false;
  // For parts of a body: the pose in the body's axes, from the object's origin, in metres.
  Vector3 partPosition_;
  Quaternion partRotation_;
};

class BoxCollider : public Collider {
 public:
  Vector3 size = Vector3::one();
  static void reflect(TypeInfo<BoxCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(Vector3 scale, std::string& error) override;
  bool shapeFieldsChanged() const override {
    return std::memcmp(&size, &builtSize_, sizeof size) != 0;
  }
  std::span<const std::byte> shapeFieldBytes() const override {
    return std::as_bytes(std::span(&size, 1));
  }

 private:
  Vector3 builtSize_;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  static void reflect(TypeInfo<SphereCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(Vector3 scale, std::string& error) override;
  bool shapeFieldsChanged() const override {
    return std::memcmp(&radius, &builtRadius_, sizeof radius) != 0;
  }
  std::span<const std::byte> shapeFieldBytes() const override {
    return std::as_bytes(std::span(&radius, 1));
  }

 private:
  float builtRadius_ = 0;
};

enum class CapsuleDirection { x = 0, y = 1, z = 2 };

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  // End to end, caps included; never less than the diameter.
  float height = 2.0f;
  CapsuleDirection direction = CapsuleDirection::y;
  static void reflect(TypeInfo<CapsuleCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(Vector3 scale, std::string& error) override;
  bool shapeFieldsChanged() const override {
    return radius != builtRadius_ || height != builtHeight_ || direction != builtDirection_;
  }

 private:
  float builtRadius_ = 0, builtHeight_ = 0;
  CapsuleDirection builtDirection_ = CapsuleDirection::y;
};

// The convex hull of a point cloud in the object's local axes. A collider that takes its points
// from a mesh asset overrides hullPoints().
class MeshCollider : public Collider {
 public:
  std::vector<Vector3> points;
  static void reflect(TypeInfo<MeshCollider>& t);

 protected:
  virtual const std::vector<Vector3>& hullPoints() const { return points; }
  std::unique_ptr<btCollisionShape> buildShape(Vector3 scale, std::string& error) override;
  bool shapeFieldsChanged() const override { return hullPoints() != builtPoints_; }

 private:
  std::vector<Vector3> builtPoints_;
};

}  // namespace curbside
